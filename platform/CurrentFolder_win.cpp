#include "CurrentFolder.h"

#include <QDir>
#include <QFileInfo>

// Windows names its folders in UTF-16, which a QString holds as it is.
QString currentFolderPath()
{
    const QString path = QDir::currentPath();
    return QFileInfo(path).isDir() ? path : QString();
}
