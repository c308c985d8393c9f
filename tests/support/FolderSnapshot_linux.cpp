/*
 * Turns a folder tree into a map from relative path to a description in bytes, so that two states
 * compare with a plain equality. The walk examines each entry itself, not what a link leads to,
 * and does not descend through links. Failed attribute and content reads become text in the entry.
 */
#include "FolderSnapshot.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <sys/xattr.h>

QByteArray attributesOf(const QByteArray &name)
{
    // 65536 bytes is Linux's limit for the name list and for one value, so a single call is
    // enough.
    QByteArray list(65536, '\0');
    const ssize_t listed = llistxattr(name.constData(), list.data(), size_t(list.size()));
    // A file system without extended attributes counts as an entry that has none.
    if (listed < 0)
        return errno == ENOTSUP ? QByteArray() : QByteArray(" (attributes unreadable)");
    list.truncate(listed);
    // Each name in the list ends with a NUL, so the split leaves an empty last piece.
    QList<QByteArray> names = list.split('\0');
    names.removeAll(QByteArray());
    // The system promises no order; sorting makes equal sets give equal text.
    std::sort(names.begin(), names.end());
    QByteArray text;
    for (const QByteArray &attribute : std::as_const(names)) {
        QByteArray value(65536, '\0');
        const ssize_t size =
            lgetxattr(name.constData(), attribute.constData(), value.data(), size_t(value.size()));
        value.truncate(qMax<ssize_t>(size, 0));
        text += ' ' + attribute + '=' + (size < 0 ? QByteArray("unreadable") : value.toHex());
    }
    return text;
}

QByteArray typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "file";
    if (S_ISDIR(mode))
        return "dir";
    if (S_ISLNK(mode))
        return "link";
    if (S_ISFIFO(mode))
        return "fifo";
    if (S_ISSOCK(mode))
        return "socket";
    if (S_ISCHR(mode))
        return "char";
    return "other";
}

QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    // System brings in broken links, fifos, sockets and devices.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = QFile::encodeName(path);
        struct stat info;
        if (lstat(name.constData(), &info) != 0)
            continue;
        QByteArray entry = typeOf(info.st_mode) + ' ' +
                           QByteArray::number(info.st_mode & 07777, 8) + ' ' +
                           QByteArray::number(info.st_uid) + ':' + QByteArray::number(info.st_gid) +
                           attributesOf(name) + '\n';
        // Only regular files are opened: reading a fifo could block for ever.
        if (S_ISREG(info.st_mode)) {
            entry += readAll(path);
        } else if (S_ISLNK(info.st_mode)) {
            // stat follows the link where lstat did not. A link to /dev/null ends in "to char
            // 259": major 1, minor 3.
            struct stat target;
            const bool reached = stat(name.constData(), &target) == 0;
            entry += QFile::encodeName(QFileInfo(path).symLinkTarget()) + " to " +
                     (reached ? typeOf(target.st_mode) + ' ' +
                                    QByteArray::number(quint64(target.st_rdev))
                              : QByteArray("nothing"));
        }
        entries.insert(QDir(root).relativeFilePath(path), entry);
    }
    return entries;
}
