#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <sys/types.h>

// What a test compares to show that a save left a folder as it was. attributesOf and typeOf are
// Linux's alone.

/// The entry's own extended attributes, an access ACL included, as " name=hex" in name order.
QByteArray attributesOf(const QByteArray &name);
/// The kind of file a mode names: "file", "dir", "link", "fifo", "socket", "char" or "other".
QByteArray typeOf(mode_t mode);
/// Every entry below root with its type, mode, owner, group and extended attributes, then on a
/// line of its own the contents of a regular file or where a link leads, so that a comparison
/// shows a changed file, a replaced node, a lost permission and a left-over temporary alike. On
/// Windows, every entry's kind and attributes, then a file's contents.
QMap<QString, QByteArray> snapshot(const QString &root);
