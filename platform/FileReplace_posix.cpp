// Saving on POSIX systems: every system call of the writer lives here.
#include "FileReplace_posix.h"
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
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Variadic in the C library, fixed here so that every call has the one signature.
int openFile(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

const FileReplaceCalls systemCalls{openFile, ::fchown,    ::fchmod, ::fsetxattr,
                                   ::write,  ::fdatasync, ::linkat, ::rename};

FileReplaceCalls calls = systemCalls;

/// How long a device or FIFO may take nothing before the save gives up on it.
constexpr qint64 InPlaceIdleLimitMs = 2000;

/// How long one wait for a device or FIFO lasts; the idle time is counted in these.
constexpr int InPlaceWaitSliceMs = 100;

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

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

/// The name that a save must change, found as open(2) finds it: a link's target is taken from
/// the link's own folder, and the folders on the way, linked ones and ".." among them, are left
/// to the kernel to walk. The target need not exist yet, so that the link itself stays. Empty
/// for a loop.
QByteArray finalName(const QString &fileName)
{
    QByteArray path = QFile::encodeName(fileName);
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        // Links of /proc report no size.
        QByteArray target(info.st_size > 0 ? qsizetype(info.st_size) + 1 : PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return QByteArray(); // changed while we looked
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return QByteArray();
}

/// A device or FIFO takes the bytes where it is; replacing it would put a plain file where the
/// user had a node.
ReplaceResult writeInPlace(const QByteArray &path, const QByteArray &bytes)
{
    // Non-blocking, so that a FIFO without a reader is refused (ENXIO) instead of waiting for
    // one, a socket is refused the same way, and a reader that takes nothing holds the window
    // for a short while only.
    Descriptor file(calls.open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (file.get() < 0)
        return ReplaceResult::CannotCreate;
    const bool stored = writeWhileTaken(file.get(), bytes);
    return file.close() && stored ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

/// One extended attribute's value, or the list of names when `name` is null: the size may grow
/// between asking for it and reading.
std::optional<QByteArray> readAttribute(const QByteArray &path, const char *name)
{
    for (;;) {
        const ssize_t size = name ? ::lgetxattr(path.constData(), name, nullptr, 0)
                                  : ::llistxattr(path.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(qsizetype(size), '\0');
        const ssize_t read =
            size == 0 ? 0
            : name    ? ::lgetxattr(path.constData(), name, value.data(), size_t(value.size()))
                      : ::llistxattr(path.constData(), value.data(), size_t(value.size()));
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
bool readAttributes(const QByteArray &path, Attributes &attributes)
{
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

/// Tries `make` with new hidden names beside the log, short enough for any folder, until one
/// is free.
template <typename Make> bool underFreeName(const QByteArray &folder, QByteArray &name, Make make)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        name =
            folder + "/.tolvanic-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (make(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

/// Links the unnamed file `fd` under `name`, which must be free.
bool giveName(int fd, const QByteArray &name)
{
    // Through /proc anyone may; the descriptor itself only a process that may read any file.
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    if (calls.linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
        0)
        return true;
    if (errno == EEXIST)
        return false;
    return calls.linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
}

/// Saves through a file without a name, which goes with the process if it dies: it is named at
/// once where nothing has the name, else only for the instant before the rename. Nothing where
/// the file system makes no unnamed file or this one cannot be named.
std::optional<ReplaceResult> replaceThroughUnnamed(const QByteArray &path, const struct stat *old,
                                                   const Attributes &attributes,
                                                   const QByteArray &bytes)
{
    const QByteArray folder = folderOf(path);
    Descriptor file(calls.open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return std::nullopt;
    const ReplaceResult filled = fill(file.get(), old, attributes, bytes);
    if (filled != ReplaceResult::Stored)
        return filled;

    QByteArray name;
    bool renamed = false;
    if (!old && giveName(file.get(), path)) {
        name = path;
        renamed = true;
    } else if (!underFreeName(folder, name,
                              [&](const QByteArray &n) { return giveName(file.get(), n); })) {
        return std::nullopt;
    }
    if (!file.close()) {
        ::unlink(name.constData());
        return ReplaceResult::CannotWrite;
    }
    if (!renamed && calls.rename(name.constData(), path.constData()) != 0) {
        ::unlink(name.constData());
        return ReplaceResult::CannotCreate;
    }
    return ReplaceResult::Stored;
}

/// Saves through a hidden file beside the old one, which a kill before the rename leaves.
ReplaceResult replaceThroughNamed(const QByteArray &path, const struct stat *old,
                                  const Attributes &attributes, const QByteArray &bytes)
{
    QByteArray temporary;
    int fd = -1;
    underFreeName(folderOf(path), temporary, [&](const QByteArray &name) {
        fd = calls.open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        return fd >= 0;
    });
    Descriptor file(fd);
    if (file.get() < 0)
        return ReplaceResult::CannotCreate;
    const ReplaceResult filled = fill(file.get(), old, attributes, bytes);
    if (filled != ReplaceResult::Stored || !file.close()) {
        ::unlink(temporary.constData());
        return filled != ReplaceResult::Stored ? filled : ReplaceResult::CannotWrite;
    }
    if (calls.rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return ReplaceResult::CannotCreate;
    }
    return ReplaceResult::Stored;
}

/// The old file, if any, stays until the new contents are on the disk, and then goes in one
/// rename.
ReplaceResult replaceRegularFile(const QByteArray &path, const struct stat *old,
                                 const QByteArray &bytes)
{
    Attributes attributes;
    if (old && !readAttributes(path, attributes))
        return ReplaceResult::CannotCreate;
    std::optional<ReplaceResult> result = replaceThroughUnnamed(path, old, attributes, bytes);
    if (!result)
        result = replaceThroughNamed(path, old, attributes, bytes);
    if (*result != ReplaceResult::Stored)
        return *result;
    // The new name on the disk as well; the save has happened whatever this says.
    Descriptor folder(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        (void)::fsync(folder.get());
    return ReplaceResult::Stored;
}

} // namespace

ReplaceResult replaceFileContents(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray path = finalName(fileName);
    if (path.isEmpty())
        return ReplaceResult::CannotCreate;

    struct stat old;
    if (::stat(path.constData(), &old) != 0) {
        // A name too long for the file system, a file used as a folder, a folder we may not
        // search: nothing can be created there.
        if (errno != ENOENT)
            return ReplaceResult::CannotCreate;
        return replaceRegularFile(path, nullptr, bytes);
    }
    // The mode bits decide for root too, who may write anything: a file marked read-only is
    // not replaced. Anyone else must also be allowed to write the file itself, not only the
    // folder it is in.
    const bool readOnly = !(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ||
                          ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0;
    if (S_ISDIR(old.st_mode) || readOnly)
        return ReplaceResult::CannotCreate;
    if (!S_ISREG(old.st_mode))
        return writeInPlace(path, bytes);
    return replaceRegularFile(path, &old, bytes);
}

FileReplaceCalls &fileReplaceCalls()
{
    return calls;
}

const FileReplaceCalls &systemFileReplaceCalls()
{
    return systemCalls;
}

void ignoreFileSizeSignal()
{
    // The write past the limit then returns short, which the writer reports.
    std::signal(SIGXFSZ, SIG_IGN);
}
