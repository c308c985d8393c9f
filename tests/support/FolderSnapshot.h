#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <sys/types.h>

/// The entry's own extended attributes, an access ACL included, as " name=hex" in name order.
QByteArray attributesOf(const QByteArray &name);
/// The kind of file a mode names: "file", "dir", "link", "fifo", "socket", "char" or "other".
QByteArray typeOf(mode_t mode);
/// Every entry below root with its type, mode, owner, group and extended attributes, then on a
/// line of its own the contents of a regular file or where a link leads, so that a comparison
/// shows a changed file, a replaced node, a lost permission and a left-over temporary alike.
QMap<QString, QByteArray> snapshot(const QString &root);
