#include "FolderSnapshot.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <windows.h>

// What Windows keeps of an entry that a save could change: its kind, its attributes (read-only,
// hidden, system…) and its bytes.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
        QByteArray entry = QByteArray(folder ? "dir " : "file ") +
                           QByteArray::number(quint32(attributes), 16) + '\n';
        if (!folder)
            entry += readAll(path);
        entries.insert(QDir(root).relativeFilePath(path), entry);
    }
    return entries;
}
