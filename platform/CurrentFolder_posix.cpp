/*
 * Asks getcwd for the folder and accepts the decoded path only if it encodes back to the same
 * bytes and names a folder.
 */
#include "CurrentFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

QString currentFolderPath()
{
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QString(); // gone, or not to be read
        // ERANGE means the path did not fit.
        buffer.resize(buffer.size() * 2);
    }
    const QByteArray bytes(buffer.data());
    const QString path = QFile::decodeName(bytes);
    if (QFile::encodeName(path) != bytes || !QFileInfo(path).isDir())
        return QString();
    return path;
}
