#pragma once

#include <QByteArray>
#include <QString>

/// What stands under a name before a save, which a failed save must leave whole.
inline const QByteArray EarlierLog = "an earlier log, which must survive\r\n";

/// Writes a file of test data; tells whether it succeeded.
bool writeFile(const QString &path, const QByteArray &bytes);

/// The file's bytes; a file that cannot be read gives a text saying so, which no comparison with
/// expected contents passes.
QByteArray readAll(const QString &path);

/// Gives the owner every right on each folder below `root`, so that it can be removed. Folders
/// only, and never through a link: a link may lead to a device node of the system.
void openFoldersBelow(const QString &root);

/// Folders named by the system's own bytes: a POSIX name need not be text, which a QString
/// could not carry. Each tells whether it succeeded.
bool makeFolder(const QByteArray &name);
bool enterFolder(const QByteArray &name);
bool removeFolder(const QByteArray &name);
