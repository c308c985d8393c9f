// Saving on POSIX systems: every system call of the writer lives here.
#include "FileReplace_posix.h"
#include "FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

/// Closes the descriptor it holds unless release() took it back first.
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

/// One write of the whole text, as a short count counts as a failure.
bool writeAll(int fd, const QByteArray &bytes)
{
    ssize_t written;
    do
        written = calls.write(fd, bytes.constData(), size_t(bytes.size()));
    while (written < 0 && errno == EINTR);
    return written == bytes.size();
}

/// The name that a save must change: symbolic links lead to their target, which need not
/// exist yet, so that the link itself stays.
QByteArray finalName(const QString &fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return QFile::encodeName(info.isSymLink() ? fileName : info.filePath());
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

/// A device, FIFO or socket takes the bytes where it is; replacing it would put a plain file
/// where the user had a node.
ReplaceResult writeInPlace(const QByteArray &path, const QByteArray &bytes)
{
    // Non-blocking, so that a FIFO without a reader is refused (ENXIO) instead of waiting for
    // one; a socket is refused the same way.
    Descriptor file(calls.open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (file.get() < 0)
        return ReplaceResult::CannotCreate;
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        return ReplaceResult::CannotWrite;
    const bool stored = writeAll(file.get(), bytes);
    return file.close() && stored ? ReplaceResult::Stored : ReplaceResult::CannotWrite;
}

/// A new file beside the old one, short enough for any name the folder can hold.
int createTemporary(const QByteArray &folder, QByteArray &temporary)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporary =
            folder + "/.tolvanic-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = calls.open(temporary.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

/// The old file, if any, stays until the new contents are on the disk, and then goes in one
/// rename.
ReplaceResult replaceRegularFile(const QByteArray &path, const struct stat *old,
                                 const QByteArray &bytes)
{
    QByteArray temporary;
    Descriptor file(createTemporary(folderOf(path), temporary));
    if (file.get() < 0)
        return ReplaceResult::CannotCreate;

    if (old) {
        // Owner first: a change of owner may clear mode bits. Only root may give a file away,
        // so for everyone else the new file stays their own.
        (void)calls.fchown(file.get(), old->st_uid, old->st_gid);
        (void)calls.fchmod(file.get(), old->st_mode & 07777);
    }
    // The rename must not install a file whose data the disk never took: a failed sync is a
    // failed write.
    const bool stored = writeAll(file.get(), bytes) && calls.fdatasync(file.get()) == 0;
    if (!file.close() || !stored) {
        ::unlink(temporary.constData());
        return ReplaceResult::CannotWrite;
    }
    if (calls.rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return ReplaceResult::CannotCreate;
    }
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
