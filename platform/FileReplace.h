#pragma once

#include <QByteArray>
#include <QString>

/// How putting bytes under a file name ended: the writer turns the failures into its messages.
enum class ReplaceResult
{
    Stored,
    CannotCreate, // nothing could be opened or put under the name; what was there is unchanged
    CannotWrite   // the bytes did not all reach the file; what was there is unchanged
};

/// Puts `bytes` under `fileName`. An existing regular file, also one reached through symbolic
/// links, is replaced as a whole only once the new contents are on the disk, keeping its mode
/// and, where the process may, its owner and group; its other hard links keep the old contents.
/// A device, FIFO or socket of that name is written in place and never replaced.
ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes);

/// Lets a write beyond the file size limit fail as a short write instead of ending the
/// process. The program calls it once at start-up.
void ignoreFileSizeSignal();
