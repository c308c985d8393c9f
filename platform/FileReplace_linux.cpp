// Saving on Linux: every system call of the writer lives here. It needs what only Linux has:
// O_TMPFILE, /proc/self/fd and Linux's extended attributes and ACLs.
#include "FileReplace_linux.h"
#include "FileReplace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRandomGenerator>

#include <optional>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Variadic in the C library, fixed here so that every call has the one signature.
int openInFolder(int folder, const char *name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

const FileReplaceCalls systemCalls{openInFolder, ::fstatat,   ::fchown, ::fchmod,  ::fsetxattr,
                                   ::write,      ::fdatasync, ::linkat, ::renameat};

FileReplaceCalls calls = systemCalls;

/// How long a device or FIFO may take nothing before the save gives up on it.
constexpr qint64 InPlaceIdleLimitMs = 2000;

/// How long one wait for a device or FIFO lasts; the idle time is counted in these, and the
/// windows are kept live between them.
constexpr int InPlaceWaitSliceMs = 50;

/// The most links the kernel follows in one name.
constexpr int MaxLinks = 40;

using Attributes = QList<QPair<QByteArray, QByteArray>>;

/// Closes the descriptor it holds unless close() did already.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    /// Closes now and tells whether the kernel reported every earlier write as done.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        // Not retried on EINTR: Linux has released the descriptor either way.
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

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

/// One write of the whole text, as a short count counts as a failure.
bool writeAll(int fd, const QByteArray &bytes)
{
    ssize_t written;
    do
        written = calls.write(fd, bytes.constData(), size_t(bytes.size()));
    while (written < 0 && errno == EINTR);
    return written == bytes.size();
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
    int result;
    do
        result = calls.fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result;
}

/// Where a save puts the log: a handle of the folder, taken once, and the name in it. Every
/// later step works from the handle, so that nobody can change which folder that is.
struct Destination
{
    Descriptor folder{-1}; // O_PATH
    QByteArray name;
    bool exists = false;
    struct stat entry = {}; // what was under the name, a link not followed
    // A link of /proc, such as /proc/self/fd/1: only the kernel knows where it leads, and its
    // text may name nothing or something else.
    bool kernelLink = false;
};

int openFolder(int folder, const char *name, int follow)
{
    return calls.openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC | follow, 0);
}

/// The names on the way, in order, put before those still to walk. A path that ends in '/'
/// names a folder, as "." does.
void putInFront(QList<QByteArray> &pending, const QByteArray &path)
{
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    if (path.endsWith('/'))
        names.append(QByteArrayLiteral("."));
    pending = names + pending;
}

/// In a sticky folder that others may write, a link leads on only for the user who owns it or
/// for the folder's owner: Linux's fs.protected_symlinks=1, also where the kernel has it off.
bool linkBarred(const struct stat &folder, const struct stat &link)
{
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
           link.st_uid != geteuid() && link.st_uid != folder.st_uid;
}

/// In a sticky folder that others may write, another user's FIFO or file is theirs alone:
/// fs.protected_fifos=1 and fs.protected_regular=2, also where the kernel has them off.
bool entryBarred(const struct stat &folder, const struct stat &entry)
{
    if (!(folder.st_mode & S_ISVTX) || entry.st_uid == geteuid() || entry.st_uid == folder.st_uid)
        return false;
    if (S_ISFIFO(entry.st_mode))
        return folder.st_mode & S_IWOTH;
    if (S_ISREG(entry.st_mode))
        return folder.st_mode & (S_IWOTH | S_IWGRP);
    return false;
}

bool onProc(int folder)
{
    struct statfs system;
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

/// A link's text; empty when it changed while we looked.
QByteArray linkText(int folder, const QByteArray &name, const struct stat &link)
{
    QByteArray text(link.st_size > 0 ? qsizetype(link.st_size) + 1 : PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.constData(), text.data(), size_t(text.size()));
    if (length <= 0 || length >= text.size())
        return QByteArray();
    text.truncate(length);
    return text;
}

/// Walks `path` one name at a time as open(2) does: a link's text is read from the link's own
/// folder, ".." leaves the folder a link led into, and the last name need not exist, so that a
/// link to a new file stays a link. False where the path cannot hold a file: a folder, a
/// missing or barred folder on the way, a loop.
bool locate(const QByteArray &path, Destination &place)
{
    if (path.isEmpty())
        return false;
    place.folder.reset(openFolder(AT_FDCWD, path.startsWith('/') ? "/" : ".", 0));
    QList<QByteArray> pending;
    putInFront(pending, path);
    int links = 0;
    while (!pending.isEmpty() && place.folder.get() >= 0) {
        const QByteArray name = pending.takeFirst();
        const bool last = pending.isEmpty();
        if (name == "." || name == "..") {
            if (last)
                return false;
            if (name == "..")
                place.folder.reset(openFolder(place.folder.get(), "..", O_NOFOLLOW));
            continue;
        }
        struct stat entry;
        if (calls.fstatat(place.folder.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!last || errno != ENOENT)
                return false;
            place.name = name;
            return true;
        }
        if (S_ISLNK(entry.st_mode)) {
            struct stat folder;
            if (++links > MaxLinks || ::fstat(place.folder.get(), &folder) != 0 ||
                linkBarred(folder, entry))
                return false;
            if (onProc(place.folder.get())) {
                if (last) {
                    place.name = name;
                    place.kernelLink = true;
                    return true;
                }
                place.folder.reset(openFolder(place.folder.get(), name.constData(), 0));
                continue;
            }
            const QByteArray text = linkText(place.folder.get(), name, entry);
            if (text.isEmpty())
                return false;
            if (text.startsWith('/'))
                place.folder.reset(openFolder(AT_FDCWD, "/", 0));
            putInFront(pending, text);
            continue;
        }
        if (last) {
            place.name = name;
            place.exists = true;
            place.entry = entry;
            return true;
        }
        place.folder.reset(openFolder(place.folder.get(), name.constData(), O_NOFOLLOW));
    }
    return false;
}

/// Whether `fd` is still what was under the name when it was looked at.
bool sameEntry(int fd, const struct stat &seen)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino &&
           (now.st_mode & S_IFMT) == (seen.st_mode & S_IFMT);
}

/// A device or FIFO takes the bytes where it is; replacing it would put a plain file where the
/// user had a node.
ReplaceResult writeInPlace(const Destination &place, const QByteArray &bytes)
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
    if (::fcntl(file.get(), F_SETFL, blocking) != 0 || ::ftruncate(file.get(), 0) != 0 ||
        !writeAll(file.get(), bytes) || syncData(file.get()) != 0)
        return ReplaceResult::CannotWrite;
    return file.close() ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

/// The path through which an O_PATH descriptor's file is reached, attributes and all.
QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

/// One extended attribute's value, or the list of names when `name` is null: the size may grow
/// between asking for it and reading.
std::optional<QByteArray> readAttribute(const QByteArray &path, const char *name)
{
    for (;;) {
        const ssize_t size = name ? ::getxattr(path.constData(), name, nullptr, 0)
                                  : ::listxattr(path.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(qsizetype(size), '\0');
        const ssize_t read =
            size == 0 ? 0
            : name    ? ::getxattr(path.constData(), name, value.data(), size_t(value.size()))
                      : ::listxattr(path.constData(), value.data(), size_t(value.size()));
        if (read >= 0) {
            value.truncate(read);
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

/// Every extended attribute of the old file, its access ACL among them; false when one cannot
/// be read, as the new file would then lack it.
bool readAttributes(int fd, Attributes &attributes)
{
    const QByteArray path = procPath(fd);
    const std::optional<QByteArray> names = readAttribute(path, nullptr);
    if (!names)
        return errno == ENOTSUP; // a file system without attributes has none to keep
    for (const QByteArray &name : names->split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value = readAttribute(path, name.constData());
        if (!value)
            return false;
        attributes.append({name, *value});
    }
    return true;
}
/// Gives the new file the old one's owner, group, attributes and mode, so that nobody may do
/// with it what they could not do with the old one; false when any of them cannot be given.
bool carryPermissions(int fd, const struct stat &old, const Attributes &attributes)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    // Owner first: a change of owner may clear mode bits. Asked only when it differs, as anyone
    // but root may give a file only to a group of their own.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        calls.fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    bool hasAcl = false;
    for (const auto &[name, value] : attributes) {
        hasAcl = hasAcl || name == "system.posix_acl_access";
        if (calls.fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    // The folder's default ACL gives a new file an access ACL that the old one did not have.
    if (!hasAcl && ::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != ENOTSUP)
        return false;
    // Last, as an access ACL sets the permission bits.
    return calls.fchmod(fd, old.st_mode & 07777) == 0;
}

/// What the new file needs before anyone sees it under the name: the old one's permissions,
/// then the whole log on the disk.
ReplaceResult fill(int fd, const struct stat *old, const Attributes &attributes,
                   const QByteArray &bytes)
{
    if (old && !carryPermissions(fd, *old, attributes))
        return ReplaceResult::CannotCreate;
    // The rename must not install a file whose data the disk never took: a failed sync is a
    // failed write.
    if (!writeAll(fd, bytes) || syncData(fd) != 0)
        return ReplaceResult::CannotWrite;
    return ReplaceResult::Stored;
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

/// Links the unnamed file `fd` under `name` in `folder`, where it must be free.
bool giveName(int fd, int folder, const QByteArray &name)
{
    // Through /proc anyone may; the descriptor itself only a process that may read any file.
    if (calls.linkat(AT_FDCWD, procPath(fd).constData(), folder, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return calls.linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0;
}

/// Saves through a file without a name, which goes with the process if it dies: it is named at
/// once where nothing has the name, else only for the instant before the rename. Nothing where
/// the file system makes no unnamed file or this one cannot be named.
std::optional<ReplaceResult> replaceThroughUnnamed(const Destination &place, const struct stat *old,
                                                   const Attributes &attributes,
                                                   const QByteArray &bytes)
{
    const int folder = place.folder.get();
    Descriptor file(calls.openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return std::nullopt;
    const ReplaceResult filled = fill(file.get(), old, attributes, bytes);
    if (filled != ReplaceResult::Stored)
        return filled;

    QByteArray name;
    bool renamed = false;
    if (!old && giveName(file.get(), folder, place.name)) {
        name = place.name;
        renamed = true;
    } else if (!underFreeName(
                   name, [&](const QByteArray &n) { return giveName(file.get(), folder, n); })) {
        return std::nullopt;
    }
    if (!file.close()) {
        ::unlinkat(folder, name.constData(), 0);
        return ReplaceResult::CannotWrite;
    }
    if (!renamed && calls.renameat(folder, name.constData(), folder, place.name.constData()) != 0) {
        ::unlinkat(folder, name.constData(), 0);
        return ReplaceResult::CannotCreate;
    }
    return ReplaceResult::Stored;
}

/// Saves through a hidden file beside the old one, which a kill before the rename leaves.
ReplaceResult replaceThroughNamed(const Destination &place, const struct stat *old,
                                  const Attributes &attributes, const QByteArray &bytes)
{
    const int folder = place.folder.get();
    QByteArray temporary;
    int fd = -1;
    underFreeName(temporary, [&](const QByteArray &name) {
        fd = calls.openat(folder, name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    Descriptor file(fd);
    if (file.get() < 0)
        return ReplaceResult::CannotCreate;
    const ReplaceResult filled = fill(file.get(), old, attributes, bytes);
    if (filled != ReplaceResult::Stored || !file.close()) {
        ::unlinkat(folder, temporary.constData(), 0);
        return filled != ReplaceResult::Stored ? filled : ReplaceResult::CannotWrite;
    }
    if (calls.renameat(folder, temporary.constData(), folder, place.name.constData()) != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return ReplaceResult::CannotCreate;
    }
    return ReplaceResult::Stored;
}

/// The old file, if any, stays until the new contents are on the disk, and then goes in one
/// rename.
ReplaceResult replaceRegularFile(const Destination &place, const QByteArray &bytes)
{
    const struct stat *old = place.exists ? &place.entry : nullptr;
    Attributes attributes;
    if (old) {
        // The attributes of the file that was looked at, or none: not of one put there since.
        Descriptor file(calls.openat(place.folder.get(), place.name.constData(),
                                     O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
        if (file.get() < 0 || !sameEntry(file.get(), *old) ||
            !readAttributes(file.get(), attributes))
            return ReplaceResult::CannotCreate;
    }
    std::optional<ReplaceResult> result = replaceThroughUnnamed(place, old, attributes, bytes);
    if (!result)
        result = replaceThroughNamed(place, old, attributes, bytes);
    if (*result != ReplaceResult::Stored)
        return *result;
    // The new name on the disk as well; the save has happened whatever this says.
    Descriptor folder(calls.openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder.get() >= 0)
        (void)::fsync(folder.get());
    return ReplaceResult::Stored;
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
        return writeInPlace(place, bytes);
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
