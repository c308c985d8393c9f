// Saving on Windows: every system call of the writer lives here.
#include "FileReplace_win.h"
#include "FileReplace.h"

#include "WinHandle.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <string>

namespace {

const FileReplaceCalls systemCalls{::WriteFile, ::FlushFileBuffers, ::ReplaceFileW, ::MoveFileExW};

FileReplaceCalls calls = systemCalls;

/// The name as Win32 makes it: absolute, backslashes, "." and ".." resolved, a trailing dot or
/// blank of each name dropped. Empty when the system cannot say.
std::wstring win32Name(const QString &fileName)
{
    const std::wstring given = QDir::toNativeSeparators(fileName).toStdWString();
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length); // the size asked for counts the terminating NUL
    }
}

/// The name in the form that lifts the MAX_PATH limit: Win32's own, with "\\?\" in front
/// ("\\?\UNC\" for a share), so that the system then takes it as it is. A name that has the
/// prefix already is in its final form. Empty when the name cannot be made.
std::wstring longPath(const QString &fileName)
{
    const QString native = QDir::toNativeSeparators(fileName);
    if (native.startsWith(QLatin1String("\\\\?\\")))
        return native.toStdWString();
    const std::wstring full = win32Name(native);
    if (full.empty())
        return {};
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

/// A colon past the drive names an NTFS stream of a file, not a file of its own.
bool namesStream(const std::wstring &path)
{
    std::wstring::size_type start = 0;
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        start = 8;
    else if (path.rfind(L"\\\\?\\", 0) == 0)
        start = 4;
    if (path.size() >= start + 2 && path[start + 1] == L':')
        start += 2;
    return path.find(L':', start) != std::wstring::npos;
}

/// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name a device in any folder and with any extension,
/// blanks before the extension aside; the system opens the device, and replacing it is no save.
/// Compared by hand, not with QRegularExpression: the save runs on a thread of its own, and a
/// match there leaves PCRE's per-thread stack to a thread-exit destructor of Qt's DLL, which
/// keeps a MinGW-w64 process from ending.
bool namesDevice(const QString &fileName)
{
    QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    while (name.endsWith(u' '))
        name.chop(1);
    name = name.toUpper();
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (name == QLatin1String(device))
            return true;
    }
    // COM and LPT with a digit 1 to 9, or a superscript one, two or three.
    const QString numbered = QStringLiteral("123456789\u00B9\u00B2\u00B3");
    return name.size() == 4 &&
           (name.startsWith(QLatin1String("COM")) || name.startsWith(QLatin1String("LPT"))) &&
           numbered.contains(name.at(3));
}

/// One write of the whole text, as a short count counts as a failure.
bool writeAll(HANDLE file, const QByteArray &bytes)
{
    DWORD written = 0;
    return calls.writeFile(file, bytes.constData(), DWORD(bytes.size()), &written, nullptr) &&
           written == DWORD(bytes.size());
}

ReplaceResult writeInPlace(const QString &fileName, const QByteArray &bytes)
{
    // The plain name: with "\\?\" the system would look for a file called NUL in the folder.
    const std::wstring name = QDir::toNativeSeparators(fileName).toStdWString();
    WinHandle file(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return ReplaceResult::CannotCreate;
    const bool stored = writeAll(file.get(), bytes);
    return file.close() && stored ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

/// The new log under a free name beside the old one, complete and on the disk; empty when it
/// could not be made, with `result` saying why.
std::wstring writeBeside(const std::wstring &path, const QByteArray &bytes, ReplaceResult &result)
{
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::wstring temporary =
            folder + L"\\.tolvanic-" +
            QString::number(QRandomGenerator::global()->generate(), 36).toStdWString();
        WinHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            result = ReplaceResult::CannotCreate;
            return {};
        }
        // The name must not take a file whose data the disk never took: a failed flush is a
        // failed write.
        const bool written = writeAll(file.get(), bytes) && calls.flushFileBuffers(file.get());
        if (!file.close() || !written) {
            ::DeleteFileW(temporary.c_str());
            result = ReplaceResult::CannotWrite;
            return {};
        }
        return temporary;
    }
    result = ReplaceResult::CannotCreate;
    return {};
}

} // namespace

ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes)
{
    if (fileName.isEmpty())
        return ReplaceResult::CannotCreate;
    if (namesDevice(fileName))
        return writeInPlace(fileName, bytes);

    const std::wstring path = longPath(fileName);
    if (path.empty() || namesStream(path))
        return ReplaceResult::CannotCreate;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    bool exists = true;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing folder, a name the file system refuses, a folder we may not list: nothing
        // can be created there.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return ReplaceResult::CannotCreate;
        exists = false;
    } else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        // Read-only is the user's word that the file stays as it is.
        return ReplaceResult::CannotCreate;
    }

    ReplaceResult result = ReplaceResult::Stored;
    const std::wstring temporary = writeBeside(path, bytes, result);
    if (temporary.empty())
        return result;

    if (exists) {
        // Keeps the old file's attributes, security and streams on the new contents.
        if (calls.replaceFileW(path.c_str(), temporary.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return ReplaceResult::Stored;
        // The old one has gone and the new one still has its own name: give it the old name.
        if (::GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            ::DeleteFileW(temporary.c_str());
            return ReplaceResult::CannotCreate;
        }
    }
    // Not over a file that appeared meanwhile; on the disk before it returns.
    if (calls.moveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return ReplaceResult::Stored;
    ::DeleteFileW(temporary.c_str());
    return ReplaceResult::CannotCreate;
}

FileReplaceCalls &fileReplaceCalls()
{
    return calls;
}

const FileReplaceCalls &systemFileReplaceCalls()
{
    return systemCalls;
}
