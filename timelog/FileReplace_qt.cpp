// Where there is no POSIX, Qt's own atomic save does the work, without the in-place writing of
// devices and without keeping the owner.
#include "FileReplace.h"

#include <QFileInfo>
#include <QSaveFile>

ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes)
{
    const QFileInfo info(fileName);
    const QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() && !info.isDir() && !(info.permissions() & writeBits))
        return ReplaceResult::CannotCreate;

    QSaveFile file(fileName);
    // Writing in place would destroy the old log if the write then failed.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return ReplaceResult::CannotCreate;
    const bool stored = file.write(bytes) == bytes.size() && file.flush();
    if (!stored)
        file.cancelWriting();
    return file.commit() && stored ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

void ignoreFileSizeSignal() {}
