#pragma once

#include <QByteArray>
#include <QString>

/// The file's bytes; a file that cannot be read gives a text saying so, which no comparison with
/// expected contents passes.
QByteArray readAll(const QString &path);
