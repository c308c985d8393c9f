// Saving on Linux: every system call of the writer lives here, in the walk of the name
// (FileLocate_linux.cpp) or in what a new file keeps (FileAttributes_linux.cpp). It needs what
// only Linux has: O_TMPFILE, renameat2, fallocate, /proc/self/fd and Linux's extended
// attributes and ACLs.
#include "FileReplace_linux.h"
#include "FileAttributes_linux.h"
#include "FileLocate_linux.h"
#include "FileReplace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Variadic or of another width in the C library, fixed here so that every call has the one
// signature.
int openInFolder(int folder, const char *name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

int reserve(int fd, int mode, off_t offset, off_t length)
{
    return ::fallocate(fd, mode, offset, length);
}

const FileReplaceCalls systemCalls{openInFolder, ::fstatat, ::fchown,    ::fchmod,    ::fsetxattr,
                                   ::write,      reserve,   ::ftruncate, ::fdatasync, ::fsync,
                                   ::syncfs,     ::linkat,  ::renameat2, ::unlinkat};

FileReplaceCalls calls = systemCalls;

/// How long a device or FIFO may take nothing before the save gives up on it.
constexpr qint64 InPlaceIdleLimitMs = 2000;

/// How long one wait for a device or FIFO lasts; the idle time is counted in these, and the
/// windows are kept live between them.
constexpr int InPlaceWaitSliceMs = 50;

/// While it lives, a write to a pipe without a reader fails with EPIPE instead of ending the
/// process: the signal stays blocked for this thread, and the one our write raised is taken back
/// before the old mask returns.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_mask);
    }
    PipeSignalHeld(const PipeSignalHeld &) = delete;
    PipeSignalHeld &operator=(const PipeSignalHeld &) = delete;
    ~PipeSignalHeld()
    {
        const int error = errno;
        // One that was pending before is not ours to take.
        if (!m_wasPending) {
            const timespec noWait{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
        errno = error;
    }

private:
    sigset_t m_pipe;
    sigset_t m_mask;
    bool m_wasPending = false;
};
/// Calls `call` again for as long as a signal interrupts it.
template <typename Call> int retried(Call call)
{
    int result;
    do
        result = call();
    while (result != 0 && errno == EINTR);
    return result;
}

/// One write of the whole text, as a short count counts as a failure.
bool writeAll(int fd, const char *data, size_t size)
{
    ssize_t written;
    do
        written = calls.write(fd, data, size);
    while (written < 0 && errno == EINTR);
    return written >= 0 && size_t(written) == size;
}

/// Writes to a non-blocking device or FIFO what it takes until all is written; false when it
/// fails, or when the reader takes nothing for `InPlaceIdleLimitMs`. A slow reader gets it all.
bool writeWhileTaken(int fd, const QByteArray &bytes)
{
    const PipeSignalHeld held;
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    qint64 idle = 0;
    while (left > 0) {
        const ssize_t written = calls.write(fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
            idle = 0;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || idle >= InPlaceIdleLimitMs)
            return false;
        // A reader that goes away wakes the poll too; the next write then fails.
        pollfd room{fd, POLLOUT, 0};
        QElapsedTimer waited;
        waited.start();
        if (::poll(&room, 1, InPlaceWaitSliceMs) < 0 && errno != EINTR)
            return false;
        // One wait counts a slice at most: while this process was stopped, or not given the
        // processor, the reader was not the one keeping the log.
        idle += qBound(qint64(1), waited.elapsed(), qint64(InPlaceWaitSliceMs));
    }
    return true;
}
int syncData(int fd)
{
    return retried([fd] { return calls.fdatasync(fd); });
}

/// A device or FIFO takes the bytes where it is; replacing it would put a plain file where the
/// user had a node.
ReplaceResult writeNodeInPlace(const Destination &place, const QByteArray &bytes)
{
    // Non-blocking, so that a FIFO without a reader is refused (ENXIO) instead of waiting for
    // one. Not through a link: a name changed since it was looked at is not written.
    Descriptor file(calls.openat(place.folder.get(), place.name.constData(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (file.get() < 0 || !sameEntry(file.get(), place.entry))
        return ReplaceResult::CannotCreate;
    const bool stored = writeWhileTaken(file.get(), bytes);
    return file.close() && stored ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

/// Puts `bytes` into the regular file open for writing as `fd`, where it is. The room for the
/// new log is reserved before the first old byte goes, so that a full disk, a quota or a size
/// limit leaves the old log whole; a failure after that is an I/O error of the disk itself.
ReplaceResult overwrite(int fd, const QByteArray &bytes)
{
    struct stat before;
    if (::fstat(fd, &before) != 0)
        return ReplaceResult::CannotWrite;
    const off_t oldSize = before.st_size;
    const off_t newSize = off_t(bytes.size());
    const off_t overlap = std::min(oldSize, newSize);
    // A reservation that grew the file, or a tail that did not fit, goes again.
    const auto failedWhole = [&] {
        struct stat now;
        if (::fstat(fd, &now) == 0 && now.st_size != oldSize)
            (void)calls.ftruncate(fd, oldSize);
        return ReplaceResult::CannotWrite;
    };
    if (newSize > 0 && retried([&] { return calls.fallocate(fd, 0, 0, newSize); }) != 0) {
        if (errno != EOPNOTSUPP)
            return failedWhole();
        // Without fallocate the part past the old end, written first, takes its own room; the
        // old part is overwritten in blocks it already has, unless the file has holes there,
        // which would need room that nothing reserved: such a file is refused, kept whole.
        const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
        if (overlap > 0 && (hole < 0 || hole < overlap))
            return failedWhole();
    }
    if (newSize > oldSize &&
        (::lseek(fd, oldSize, SEEK_SET) != oldSize ||
         !writeAll(fd, bytes.constData() + oldSize, size_t(newSize - oldSize))))
        return failedWhole();
    if (::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes.constData(), size_t(overlap)) ||
        (oldSize > newSize && retried([&] { return calls.ftruncate(fd, newSize); }) != 0) ||
        syncData(fd) != 0)
        return ReplaceResult::CannotWrite;
    return ReplaceResult::Stored;
}

/// Writes where a link of /proc leads, as the kernel opens it: a pipe or terminal a process
/// holds, or a file only a descriptor may name, is written in place. A socket is refused.
ReplaceResult writeWhereTheKernelLeads(const Destination &place, const QByteArray &bytes)
{
    Descriptor file(calls.openat(place.folder.get(), place.name.constData(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    struct stat reached;
    if (file.get() < 0 || ::fstat(file.get(), &reached) != 0)
        return ReplaceResult::CannotCreate;
    if (!S_ISREG(reached.st_mode)) {
        const bool stored = writeWhileTaken(file.get(), bytes);
        return file.close() && stored ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
    }
    // As a shell's ">" writes it; a file marked read-only stays so for root too.
    if (!(reached.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return ReplaceResult::CannotCreate;
    const int blocking = ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK;
    if (::fcntl(file.get(), F_SETFL, blocking) != 0)
        return ReplaceResult::CannotWrite;
    const ReplaceResult written = overwrite(file.get(), bytes);
    return file.close() ? written : ReplaceResult::CannotWrite;
}

/// Writes the log into the regular file under the name itself, where a new file cannot be made
/// beside it (a folder that may not be written): its links and attributes are then its own.
ReplaceResult writeFileInPlace(const Destination &place, const QByteArray &bytes)
{
    // Non-blocking until it is known to be the file looked at: a FIFO put under the name since
    // would wait for a reader.
    Descriptor file(calls.openat(place.folder.get(), place.name.constData(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (file.get() < 0 || !sameEntry(file.get(), place.entry))
        return ReplaceResult::CannotCreate;
    const int blocking = ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK;
    if (::fcntl(file.get(), F_SETFL, blocking) != 0)
        return ReplaceResult::CannotWrite;
    const ReplaceResult written = overwrite(file.get(), bytes);
    return file.close() ? written : ReplaceResult::CannotWrite;
}

/// Tries `make` with new hidden names beside the log until one is free.
template <typename Make> bool underFreeName(QByteArray &name, Make make)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        name = ".tolvanic-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (make(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

/// The new log's file on its way to the name.
struct NewFile
{
    Descriptor file{-1};
    struct stat self = {};
    QByteArray hidden; // the hidden name it has, if any
};

/// How giving a name ended: linked, the name taken (EEXIST), or no way to link this file.
enum class Naming
{
    Named,
    Taken,
    Impossible
};

/// Links the unnamed file `fd` under `name` in `folder`, which only ever creates: a name that
/// is taken, even one that appeared a moment ago, stays as it is.
Naming giveName(int fd, int folder, const QByteArray &name)
{
    // Through /proc anyone may; the descriptor itself only a process that may read any file,
    // which is the way left where /proc is not mounted.
    if (calls.linkat(AT_FDCWD, procPath(fd).constData(), folder, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
        return Naming::Named;
    if (errno == EEXIST)
        return Naming::Taken;
    if (calls.linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0)
        return Naming::Named;
    return errno == EEXIST ? Naming::Taken : Naming::Impossible;
}

/// Whether `name` in `folder` holds the file `seen`, a link not followed.
bool holds(int folder, const QByteArray &name, const struct stat &seen)
{
    struct stat now;
    return calls.fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(now, seen);
}

/// Removes the new file's hidden name, if it has one and it still holds the new file: a save
/// that did not happen leaves nothing. `failed` with "left hidden" where it cannot be removed.
ReplaceResult withoutHidden(int folder, const NewFile &made, ReplaceResult failed)
{
    if (made.hidden.isEmpty() || !holds(folder, made.hidden, made.self))
        return failed;
    if (calls.unlinkat(folder, made.hidden.constData(), 0) == 0 || errno == ENOENT)
        return failed;
    return failed == ReplaceResult::CannotWrite ? ReplaceResult::CannotWriteLeftHidden
                                                : ReplaceResult::CannotCreateLeftHidden;
}

/// Puts the hidden file under a name that nothing has: never over a file that appeared since
/// the name was looked at, whoever made it.
ReplaceResult createFromHidden(int folder, const QByteArray &name, const NewFile &made)
{
    const char *hidden = made.hidden.constData();
    if (calls.renameat2(folder, hidden, folder, name.constData(), RENAME_NOREPLACE) == 0)
        return ReplaceResult::Stored;
    if (errno != EINVAL)
        return withoutHidden(folder, made, ReplaceResult::CannotCreate);
    // A file system without RENAME_NOREPLACE: a hard link creates only, as well.
    if (calls.linkat(folder, hidden, folder, name.constData(), 0) == 0) {
        // The log is under its name; a second name that cannot go is all that is left of it.
        (void)calls.unlinkat(folder, hidden, 0);
        return ReplaceResult::Stored;
    }
    return withoutHidden(folder, made, ReplaceResult::CannotCreate);
}

/// Puts the hidden file over the file `seen` under the name, and over nothing else. The two
/// are exchanged in one step and what came out is checked: the file that was looked at goes,
/// anything else that has the name by then goes back under it at once, and the save is refused.
/// So nobody can slip a file of their own under the name between a check and the rename. Where
/// the file system cannot exchange, the name is checked right before a plain rename, which
/// leaves the moment between the two open: the kernel offers nothing narrower there.
ReplaceResult replaceFromHidden(int folder, const QByteArray &name, const struct stat &seen,
                                const NewFile &made)
{
    const char *hidden = made.hidden.constData();
    if (calls.renameat2(folder, hidden, folder, name.constData(), RENAME_EXCHANGE) == 0) {
        if (holds(folder, made.hidden, seen)) {
            // The old log; where it cannot go, the save has happened all the same.
            (void)calls.unlinkat(folder, hidden, 0);
            return ReplaceResult::Stored;
        }
        // Only a file system that fails between the two exchanges keeps the other file under
        // the hidden name; then nothing here may remove it.
        (void)calls.renameat2(folder, hidden, folder, name.constData(), RENAME_EXCHANGE);
        return withoutHidden(folder, made, ReplaceResult::CannotCreate);
    }
    if (errno == ENOENT)
        return createFromHidden(folder, name, made); // the old file went: the name is free
    if (errno != EINVAL)
        return withoutHidden(folder, made, ReplaceResult::CannotCreate);
    struct stat now;
    if (calls.fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? createFromHidden(folder, name, made)
                               : withoutHidden(folder, made, ReplaceResult::CannotCreate);
    if (!sameFile(now, seen) || calls.renameat2(folder, hidden, folder, name.constData(), 0) != 0)
        return withoutHidden(folder, made, ReplaceResult::CannotCreate);
    return ReplaceResult::Stored;
}

/// The whole log, then what the file keeps, on the disk: a failed sync is a failed write, as
/// the rename must not install a file whose data or permissions the disk never took.
ReplaceResult fill(int fd, const Kept &kept, const QByteArray &bytes)
{
    if (!writeAll(fd, bytes.constData(), size_t(bytes.size())) || syncData(fd) != 0)
        return ReplaceResult::CannotWrite;
    if (!keep(fd, kept))
        return ReplaceResult::CannotCreate;
    // fdatasync leaves the owner, mode and attributes given since to the journal's good will.
    if (retried([fd] { return calls.fsync(fd); }) != 0)
        return ReplaceResult::CannotWrite;
    return ReplaceResult::Stored;
}

/// Makes the new file in the folder, unnamed where the file system can, else under a hidden
/// name; private to the saver from its first moment (0600) until it has what it keeps. False
/// with errno set where neither can be made.
bool makeNewFile(int folder, bool unnamed, NewFile &made)
{
    if (unnamed) {
        made.file.reset(calls.openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        return made.file.get() >= 0 && ::fstat(made.file.get(), &made.self) == 0;
    }
    int fd = -1;
    underFreeName(made.hidden, [&](const QByteArray &name) {
        fd = calls.openat(folder, name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0;
    });
    made.file.reset(fd);
    // Known by its inode from here on, so that only this file is ever removed under its name.
    if (fd >= 0 && ::fstat(fd, &made.self) == 0)
        return true;
    if (fd >= 0)
        (void)calls.unlinkat(folder, made.hidden.constData(), 0);
    made.hidden.clear();
    return false;
}

/// One try of the save through a new file, unnamed or hidden. Nothing where an unnamed file
/// cannot be had or named, for the hidden route to take over.
std::optional<ReplaceResult> saveThroughNewFile(const Destination &place, const Kept &kept,
                                                const QByteArray &bytes, bool unnamed)
{
    const int folder = place.folder.get();
    NewFile made;
    if (!makeNewFile(folder, unnamed, made)) {
        if (unnamed)
            return std::nullopt;
        // A folder the saver may not write, holding a file they may: the file takes the log.
        if ((errno == EACCES || errno == EPERM) && place.exists)
            return writeFileInPlace(place, bytes);
        return ReplaceResult::CannotCreate;
    }
    const ReplaceResult filled = fill(made.file.get(), kept, bytes);
    if (filled != ReplaceResult::Stored)
        return withoutHidden(folder, made, filled);

    bool named = false;
    if (unnamed) {
        // A new log is linked under its name at once: the link creates only. A replacing one
        // first under a hidden name, for the exchange.
        if (!place.exists) {
            const Naming naming = giveName(made.file.get(), folder, place.name);
            if (naming == Naming::Taken)
                return ReplaceResult::CannotCreate;
            if (naming == Naming::Impossible)
                return std::nullopt;
            named = true;
        } else {
            Naming naming = Naming::Impossible;
            underFreeName(made.hidden, [&](const QByteArray &name) {
                naming = giveName(made.file.get(), folder, name);
                if (naming == Naming::Taken)
                    errno = EEXIST;
                return naming == Naming::Named;
            });
            if (naming != Naming::Named)
                return std::nullopt;
        }
    }
    // Closed before the rename, as a network file system reports late write errors here.
    if (!made.file.close()) {
        if (named && holds(folder, place.name, made.self))
            (void)calls.unlinkat(folder, place.name.constData(), 0);
        return withoutHidden(folder, made, ReplaceResult::CannotWrite);
    }
    if (named)
        return ReplaceResult::Stored;
    return place.exists ? replaceFromHidden(folder, place.name, place.entry, made)
                        : createFromHidden(folder, place.name, made);
}

/// Makes the new name durable: the folder is synced, or where the saver may not read it (a
/// drop box of mode 333), the whole file system through the saved file.
bool syncFolder(const Destination &place)
{
    const int folder = place.folder.get();
    const Descriptor readable(calls.openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (readable.get() >= 0)
        return retried([&] { return calls.fsync(readable.get()); }) == 0;
    struct stat folderInfo;
    struct stat saved;
    const Descriptor file(calls.openat(folder, place.name.constData(),
                                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC,
                                       0));
    // Whatever has the name by now lies on the folder's file system, which is all syncfs needs.
    return file.get() >= 0 && ::fstat(folder, &folderInfo) == 0 &&
           ::fstat(file.get(), &saved) == 0 && saved.st_dev == folderInfo.st_dev &&
           retried([&] { return calls.syncfs(file.get()); }) == 0;
}

/// The old file, if any, stays until the new contents are on the disk, and then goes in one
/// step, or the file itself takes the log where nothing can be made beside it.
ReplaceResult replaceRegularFile(const Destination &place, const QByteArray &bytes)
{
    Kept kept;
    if (place.exists) {
        kept.replacing = true;
        kept.owner = place.entry.st_uid;
        kept.group = place.entry.st_gid;
        kept.mode = place.entry.st_mode & 07777;
        // The attributes of the file that was looked at, or none: not of one put there since.
        if (!readAttributes(place, kept.attributes))
            return ReplaceResult::CannotCreate;
    } else {
        kept.mode = newFileMode(place.folder.get());
    }
    std::optional<ReplaceResult> result = saveThroughNewFile(place, kept, bytes, true);
    if (!result)
        result = saveThroughNewFile(place, kept, bytes, false);
    if (*result != ReplaceResult::Stored)
        return *result;
    // Stored but not durable: a crash now could take the new name back.
    return syncFolder(place) ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

} // namespace

ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes)
{
    Destination place;
    if (!locate(QFile::encodeName(fileName), place))
        return ReplaceResult::CannotCreate;
    if (place.kernelLink)
        return writeWhereTheKernelLeads(place, bytes);
    if (!place.exists)
        return replaceRegularFile(place, bytes);

    const struct stat &old = place.entry;
    struct stat folder;
    if (::fstat(place.folder.get(), &folder) != 0 || entryBarred(folder, old))
        return ReplaceResult::CannotCreate;
    // The mode bits decide for root too, who may write anything: a file marked read-only is
    // not replaced. Anyone else must also be allowed to write the file itself, not only the
    // folder it is in.
    const bool readOnly = !(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ||
                          ::faccessat(place.folder.get(), place.name.constData(), W_OK,
                                      AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
    if (S_ISDIR(old.st_mode) || readOnly)
        return ReplaceResult::CannotCreate;
    if (!S_ISREG(old.st_mode))
        return writeNodeInPlace(place, bytes);
    return replaceRegularFile(place, bytes);
}

FileReplaceCalls &fileReplaceCalls()
{
    return calls;
}

const FileReplaceCalls &systemFileReplaceCalls()
{
    return systemCalls;
}
