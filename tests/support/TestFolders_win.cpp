#include "TestFiles.h"

#include <QDir>
#include <QFile>

// Windows names are text: Qt's own calls take them whole.

bool makeFolder(const QByteArray &name)
{
    return QDir().mkdir(QFile::decodeName(name));
}

bool enterFolder(const QByteArray &name)
{
    return QDir::setCurrent(QFile::decodeName(name));
}

bool removeFolder(const QByteArray &name)
{
    return QDir().rmdir(QFile::decodeName(name));
}
