#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <unistd.h>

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

/// Walks `path` one name at a time as open(2) does: a link's text is read from the link's own
/// folder, ".." leaves the folder a link led into, and the last name need not exist, so that a
/// link to a new file stays a link. False where the path cannot hold a file: a folder, a
/// missing or barred folder on the way, a loop.
bool locate(const QByteArray &path, Destination &place);

/// In a sticky folder that others may write, another user's FIFO or file is theirs alone:
/// fs.protected_fifos=1 and fs.protected_regular=2, also where the kernel has them off.
bool entryBarred(const struct stat &folder, const struct stat &entry);

/// Whether `fd` is still what was under the name when it was looked at.
bool sameEntry(int fd, const struct stat &seen);

/// Whether two looks saw the same file: the same inode of the same file system, the same kind.
bool sameFile(const struct stat &one, const struct stat &other);
