#pragma once

#include <QByteArray>
#include <QString>

/// How putting bytes under a file name ended: the writer turns the failures into its messages.
enum class ReplaceResult
{
    Stored,
    CannotCreate, // nothing could be opened or put under the name; what was there is unchanged
    CannotWrite,  // the bytes did not all reach the file; what was there is unchanged
    // As those two, and a hidden file with the new log could not be removed from the folder
    // (a file system turned read-only, say).
    CannotCreateLeftHidden,
    CannotWriteLeftHidden
};

// Why not QSaveFile: it reports success when the sync to the disk fails, gives a replaced file
// only the old one's permissions (not its owner, group, ACL or other attributes), and puts a
// regular file in place of a FIFO or device. Each of these is a promise of the save, held by the
// tests: "data sync fails" and "another user's log keeps owner, group and mode", "access ACL and
// the user's attribute kept" and the FIFO and device rows (tst_filereplace_linux's
// fileSystemCases), and on Windows failureKeepsTheOldFile and deviceNamesAreWrittenInPlace
// (tst_platform_win).

/// Puts `bytes` under `fileName`. An existing regular file is replaced as a whole only once the
/// new contents are on the disk, or not at all, and the replaced file keeps what the system
/// attaches to it; a device of that name is written in place, never replaced.
///
/// On Linux the name is walked once, a folder at a time, and every step after works from the
/// folder found, whatever the names on the way turn into meanwhile. A name where the walk found
/// nothing is only ever created, never replaced, and a file found there is replaced only by an
/// exchange whose outcome is checked to be that file, else undone: nobody, root included, gets a
/// file of theirs replaced by slipping it under the name during the save. The new file is the
/// saver's alone (0600) until it has the whole log and then, in this order, the old file's
/// owner and group, mode (set-user-ID, set-group-ID and sticky bits too) and extended attributes
/// (security.capability and the access ACL among them); nothing already right is asked again.
/// A file reached through symbolic links, as open(2) follows them, keeps all of these too; its
/// other hard links keep the old contents. Nothing is left behind where the file system makes
/// unnamed files; a hidden file that a failed save cannot remove is reported (…LeftHidden). The
/// folder is synced, or its whole file system where it cannot be read; a new name that cannot be
/// made durable is a write error. A regular file that is written in place (one only /proc leads
/// to, or one whose folder the saver may not write) has its room reserved before the old bytes
/// go. /proc is not needed but for /proc's own links. A FIFO is written in place too,
/// however slowly its reader takes the bytes; a device or FIFO that takes nothing for two
/// seconds ends the save with a write error, as does a broken pipe. A socket is refused. In a
/// sticky folder that others may write, another user's link, FIFO or file is refused, for root
/// too, as Linux's fs.protected_symlinks=1, protected_fifos=1 and protected_regular=2 would
/// refuse them. A link of /proc, such as /dev/stdout's, leads where the kernel opens it, and
/// what it leads to is written in place.
///
/// On Windows, ReplaceFileW keeps the old file's attributes, security and streams; a read-only
/// file and a name of a file's stream are refused, and names longer than MAX_PATH are saved. A
/// device name (CON, NUL, COM1…) is written in place with no bound on how long it takes.
ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes);
