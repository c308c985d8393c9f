// The platform services on Windows, checked against what the system itself reports. Under
// Wine, the version and the memory are Wine's and the Linux kernel's.
#include "About.h"
#include "FileReplace.h"
#include "FileReplace_win.h"
#include "LaunchShow.h"
#include "LocaleSettings.h"
#include "SettingsNotice.h"
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include <windows.h>

namespace {

// Wine's ntdll exports wine_get_version and Windows' does not, so finding the export tells them
// apart. Every Win32 process already has ntdll loaded, so the handle needs neither loading nor
// freeing.
bool underWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// An unreadable file gives a marker text instead of empty bytes, so a comparison fails with a
// visible reason and a missing file is not taken for an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// A failed check here marks the test as failed but returns only from this helper, so the caller
// runs on. The file is closed on return, before the caller changes its attributes or has it
// replaced.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Takes the place of WriteFile in the call table and keeps its contract for a failure: no bytes
// reported as written, the reason in the last error, and FALSE returned.
BOOL WINAPI failingWrite(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED)
{
    *written = 0;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// Takes the place of FlushFileBuffers, so the write before it succeeds and the save fails only at
// the flush.
BOOL WINAPI failingFlush(HANDLE)
{
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

/// Starts the probe with `show` in its start-up information (none: -1) and gives its status.
int probeStatus(int show)
{
    // Built beside the test.
    const std::wstring probe = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                        QStringLiteral("/launch_probe_win.exe"))
                                   .toStdWString();
    // CreateProcessW may write into its command line, so this is a modifiable string and not a
    // constant. The quotes keep a path with blanks together as one argument.
    std::wstring commandLine = L"\"" + probe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (show >= 0) {
        // Windows heeds wShowWindow only with this flag set. A `show` of -1 leaves it off, which
        // is how "none given" differs from a command of 0.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = WORD(show);
    }
    PROCESS_INFORMATION process{};
    // A probe that cannot be started gives the error code negated, for example -2 when its file is
    // not found, so the failed comparison in the test shows why.
    if (!::CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return -int(::GetLastError());
    ::WaitForSingleObject(process.hProcess, 30000);
    // Stays -1 if the exit code cannot be read. A probe still running after the 30 seconds reads
    // as STILL_ACTIVE, 259.
    DWORD status = DWORD(-1);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return int(status);
}

} // namespace

class PlatformWinTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QScopedValueRollback<FileReplaceCalls>> m_calls;

private Q_SLOTS:
    void init()
    {
        // Remembers the call table as it stands before each test row, so a row may put failing
        // functions into it.
        m_calls = std::make_unique<QScopedValueRollback<FileReplaceCalls>>(fileReplaceCalls());
    }
    // Destroying the rollback puts the remembered calls back. Qt Test runs this after a failed row
    // too, so a failing write does not carry over into the next save.
    void cleanup() { m_calls.reset(); }

    void versionAsTheAboutBoxShowsIt()
    {
        // The part after the build number is optional in the pattern, as a system without a
        // service pack has none to show.
        const QString line = ShowOSVersion(SystemInfo::queryOsVersion());
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^Windows NT \d+\.\d+ \(Build \d+(: .+)?\)$)"))
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));
        // Wine reports Windows 7 with its service pack, whatever it was built as.
        if (underWine())
            QCOMPARE(line, QStringLiteral("Windows NT 6.1 (Build 7601: Service Pack 1)"));
    }

    void memoryAsTheKernelStatesIt()
    {
        if (!underWine())
            QSKIP("only Wine has the Linux kernel's figure to compare with");
        // Wine's drive Z: is the Linux root.
        const QString meminfo = QString::fromLatin1(contents(QStringLiteral("Z:/proc/meminfo")));
        const QRegularExpressionMatch total =
            QRegularExpression(QStringLiteral(R"(MemTotal:\s+(\d+) kB)")).match(meminfo);
        // If the file could not be read, the marker from contents() does not match and appears in
        // the failure message.
        QVERIFY2(total.hasMatch(), qPrintable(meminfo.left(200)));
        // Wine rounds the kernel's figure down, to a multiple of 64 kB here.
        const quint64 kilobytes = SystemInfo::totalPhysicalMemory() / 1024;
        // With MemTotal at 16318412 kB, rounding down to a multiple of 64 gives 16318400, a
        // difference of 12, which passes. A difference of 64 or more, or a figure above the
        // kernel's, fails.
        const quint64 kernel = total.captured(1).toULongLong();
        QVERIFY2(kilobytes <= kernel && kernel - kilobytes < 64,
                 qPrintable(QString::number(kilobytes) + QStringLiteral(" kB of ") +
                            QString::number(kernel)));
    }

    void savesNewAndReplacesOld()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.txt"));
        QCOMPARE(replaceFileContents(path, "first\r\n"), ReplaceResult::Stored);
        QCOMPARE(contents(path), QByteArray("first\r\n"));
        // The old file's attributes stay with the name.
        QVERIFY(::SetFileAttributesW(path.toStdWString().c_str(),
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
        // The first save found no file and this one finds a hidden one, so the two take the
        // new-file case and the replacing case in turn.
        QCOMPARE(replaceFileContents(path, "second\r\n"), ReplaceResult::Stored);
        QCOMPARE(contents(path), QByteArray("second\r\n"));
        // Wine's ReplaceFileW gives the new file its own attributes; Windows' keeps the old ones.
        if (!underWine())
            QVERIFY(::GetFileAttributesW(path.toStdWString().c_str()) & FILE_ATTRIBUTE_HIDDEN);
        // Hidden files must be listed, since log.txt may itself be hidden by now. One entry alone
        // also shows that no temporary was left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("log.txt")});
    }

    void failureKeepsTheOldFile_data()
    {
        // The number picks how the save is made to fail: 0 through the file's own attribute, 1 and
        // 2 through the call table. The result travels as an int, which QFETCH and QCOMPARE handle
        // without registering the enum.
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("result");
        QTest::newRow("read-only file") << 0 << int(ReplaceResult::CannotCreate);
        QTest::newRow("write fails (disk full)") << 1 << int(ReplaceResult::CannotWrite);
        QTest::newRow("flush fails (I/O error)") << 2 << int(ReplaceResult::CannotWrite);
    }

    void failureKeepsTheOldFile()
    {
        QFETCH(int, failure);
        QFETCH(int, result);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.txt"));
        put(path, "old\r\n");
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        // This case fails in the real file system, with no replaced call. The attribute is cleared
        // at the end of the test, before the temporary folder is deleted.
        if (failure == 0)
            QVERIFY(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
        if (failure == 1)
            fileReplaceCalls().writeFile = failingWrite;
        if (failure == 2)
            fileReplaceCalls().flushFileBuffers = failingFlush;

        QCOMPARE(int(replaceFileContents(path, "new\r\n")), result);
        // Whatever step failed, the old bytes must still be under the name, and the listing below
        // must show no half-written temporary.
        QCOMPARE(contents(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("log.txt")});
        ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    void deviceNamesAreWrittenInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("NUL") << QStringLiteral("NUL");
        QTest::newRow("nul.txt, any case and extension") << QStringLiteral("nul.txt");
    }

    void deviceNamesAreWrittenInPlace()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        QCOMPARE(replaceFileContents(folder.filePath(name), "log\r\n"), ReplaceResult::Stored);
        // The device took it: no file of that name, and no temporary beside it.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void namesAsWin32MakesThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written"); // the file that holds the log; empty: refused

        QTest::newRow("a trailing dot dropped")
            << QStringLiteral("trail.txt.") << QStringLiteral("trail.txt");
        QTest::newRow("a trailing blank dropped")
            << QStringLiteral("space.txt ") << QStringLiteral("space.txt");
        QTest::newRow("dots and blanks together")
            << QStringLiteral("both.txt . .") << QStringLiteral("both.txt");
        QTest::newRow("a stream of a file, refused") << QStringLiteral("a:b.txt") << QString();
        QTest::newRow("a stream of a file that exists, refused")
            << QStringLiteral("old.txt:hidden") << QString();
    }

    void namesAsWin32MakesThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir folder;
        put(folder.filePath(QStringLiteral("old.txt")), "old\r\n");

        const ReplaceResult result = replaceFileContents(folder.filePath(name), "log\r\n");

        // An empty `written` stands for a name that must be refused, so it decides both the
        // expected result and whether a second file is expected.
        QCOMPARE(int(result),
                 int(written.isEmpty() ? ReplaceResult::CannotCreate : ReplaceResult::Stored));
        QStringList expected{QStringLiteral("old.txt")};
        if (!written.isEmpty()) {
            QCOMPARE(contents(folder.filePath(written)), QByteArray("log\r\n"));
            expected.append(written);
            // QDir lists by name, so the expected names need the same order: both.txt comes before
            // old.txt, while space.txt and trail.txt come after it.
            expected.sort();
        }
        // Only names that the system's own tools can open; the old file as it was.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
        QCOMPARE(contents(folder.filePath(QStringLiteral("old.txt"))), QByteArray("old\r\n"));
    }

    void namesLongerThanMaxPath()
    {
        QTemporaryDir folder;
        QString path = QDir::toNativeSeparators(folder.path());
        // Each round adds 61 characters until the folder's path has at least 300. From 50 it goes
        // through 111, 172, 233 and 294 to 355, in five rounds.
        while (path.size() < MAX_PATH + 40) {
            path += QStringLiteral("\\") + QString(60, QLatin1Char('d'));
            const QString longName = QStringLiteral("\\\\?\\") + path;
            QVERIFY(::CreateDirectoryW(longName.toStdWString().c_str(), nullptr));
        }
        const QString file = path + QStringLiteral("\\log.txt");
        // The name is passed without the prefix, so replaceFileContents has to cope with the
        // length itself, first for a new file and then for a replacement.
        QCOMPARE(replaceFileContents(file, "deep\r\n"), ReplaceResult::Stored);
        QCOMPARE(replaceFileContents(file, "deeper\r\n"), ReplaceResult::Stored);
        QFile written(QStringLiteral("\\\\?\\") + file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("deeper\r\n"));
    }

    void launchShowCommands_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<int>("expected");
        QTest::newRow("none given") << -1 << int(LaunchShow::Normal);
        QTest::newRow("7, run minimized") << 7 << int(LaunchShow::Minimized);
        QTest::newRow("3, maximized") << 3 << int(LaunchShow::Maximized);
        QTest::newRow("2, as Wine's start /min gives: normal") << 2 << int(LaunchShow::Normal);
        QTest::newRow("6, minimize: normal") << 6 << int(LaunchShow::Normal);
        QTest::newRow("1, normal") << 1 << int(LaunchShow::Normal);
    }

    void launchShowCommands()
    {
        QFETCH(int, show);
        QFETCH(int, expected);
        // The probe's exit status is compared directly with the LaunchShow value, so a start
        // failure or a timeout shows up here as an unexpected number.
        QCOMPARE(probeStatus(show), expected);
    }

    void regionalSettingsFromTheUser_data()
    {
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("thousands");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QChar>("dateSeparator");
        QTest::addColumn<bool>("clock24Hour");
        QTest::addColumn<bool>("designatorFirst");
        QTest::newRow("German") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("HH:mm:ss")
                                << QStringLiteral(".") << QStringLiteral("dd/MM/yyyy")
                                << QChar(u'.') << true << false;
        QTest::newRow("US") << QStringLiteral("M/d/yyyy") << QStringLiteral("h:mm:ss tt")
                            << QStringLiteral(",") << QStringLiteral("M/d/yyyy") << QChar(u'/')
                            << false << false;
        // The era "gg" and its blank go, the single "y" becomes "yy", and the dashes become
        // slashes, with the real separator reported apart: "gg y-MM-dd" gives "yy/MM/dd" and '-'.
        // The "tt" ahead of the hour puts the designator first, and the small "h" means a 12-hour
        // clock.
        QTest::newRow("designator first, era dropped")
            << QStringLiteral("gg y-MM-dd") << QStringLiteral("tt h:mm:ss") << QStringLiteral(" ")
            << QStringLiteral("yy/MM/dd") << QChar(u'-') << false << true;
    }

    void regionalSettingsFromTheUser()
    {
        QFETCH(QString, shortDate);
        QFETCH(QString, timeFormat);
        QFETCH(QString, thousands);
        QFETCH(QString, picture);
        QFETCH(QChar, dateSeparator);
        QFETCH(bool, clock24Hour);
        QFETCH(bool, designatorFirst);
        // This writes to the user's own regional settings, which outlast the call. Each row sets
        // all three values, so none depends on what the row before it left.
        const auto set = [](LCTYPE type, const QString &value) {
            return ::SetLocaleInfoW(LOCALE_USER_DEFAULT, type, value.toStdWString().c_str());
        };
        QVERIFY(set(LOCALE_SSHORTDATE, shortDate));
        QVERIFY(set(LOCALE_STIMEFORMAT, timeFormat));
        QVERIFY(set(LOCALE_STHOUSAND, thousands));
        const RegionalSettings settings = LocaleSettings::read();
        QCOMPARE(settings.shortDatePicture, picture);
        QCOMPARE(settings.dateSeparator, dateSeparator);
        QCOMPARE(settings.clock24Hour, clock24Hour);
        QCOMPARE(settings.designatorFirst, designatorFirst);
        // Compares the first character only, so a row's thousands text must not be empty.
        QCOMPARE(settings.thousandsSeparator, thousands.at(0));
    }

    void intlNoticeReachesTheWindow()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int notices = 0;
        SettingsNotice::watch(window, [&notices] { ++notices; });
        // SendMessageW returns only after the window has handled the message, so the counter can
        // be checked straight away without running the event loop. The text in the last parameter
        // names the area that changed, and only "intl" may raise the count.
        const HWND hwnd = reinterpret_cast<HWND>(window.winId());
        ::SendMessageW(hwnd, WM_SETTINGCHANGE, 0, LPARAM(L"Policy"));
        QCOMPARE(notices, 0);
        ::SendMessageW(hwnd, WM_SETTINGCHANGE, 0, LPARAM(L"intl"));
        QCOMPARE(notices, 1);
    }
};

// Supplies the application object that the QWidget test and applicationDirPath() in probeStatus
// need.
QTEST_MAIN(PlatformWinTest)
#include "tst_platform_win.moc"
