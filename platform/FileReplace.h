#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

/// How putting bytes under a file name ended: the writer turns the failures into its messages.
enum class ReplaceResult
{
    Stored,
    CannotCreate, // nothing could be opened or put under the name; what was there is unchanged
    CannotWrite   // the bytes did not all reach the file; what was there is unchanged
};

/// Puts `bytes` under `fileName`. The name is walked once, a folder at a time, and every step
/// after works from the folder found, whatever the names on the way turn into meanwhile. An
/// existing regular file, also one reached through symbolic links as open(2) follows them, is
/// replaced as a whole only once the new contents are on the disk, keeping its owner, group,
/// mode and extended attributes (its access ACL among them), or not at all; its other hard
/// links keep the old contents. Nothing is left behind where the file system makes unnamed
/// files. A device or FIFO of that name is written in place, however slowly its reader takes
/// the bytes, and never replaced; one that takes nothing for two seconds ends the save with a
/// write error, as does a broken pipe. A socket is refused. In a sticky folder that others may
/// write, another user's link, FIFO or file is refused, for root too, as Linux's
/// fs.protected_symlinks=1, protected_fifos=1 and protected_regular=2 would refuse them. A link
/// of /proc, such as /dev/stdout's, leads where the kernel opens it, and what it leads to is
/// written in place.
ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes);

/// What the program does while a save waits for a device or FIFO to take more, given how long
/// the save has lasted in milliseconds: called about every 50 ms of waiting, on the thread that
/// saves. Empty until the program sets it; a test may too.
std::function<void(qint64 lastedMs)> &whileSaveWaits();

/// Lets a write beyond the file size limit fail as a short write instead of ending the
/// process. The program calls it once at start-up.
void ignoreFileSizeSignal();
