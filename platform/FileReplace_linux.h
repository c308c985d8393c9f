#pragma once

#include <sys/stat.h>
#include <sys/types.h>

/// The system calls through which a save reaches the file system. The program never changes
/// them; a test puts its own in place to make one fail, or to stop the process there, or to act
/// as another user would between two steps, without touching the C library's symbols.
struct FileReplaceCalls
{
    int (*openat)(int folder, const char *name, int flags, mode_t mode);
    int (*fstatat)(int folder, const char *name, struct stat *info, int flags);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsetxattr)(int fd, const char *name, const void *value, size_t size, int flags);
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fallocate)(int fd, int mode, off_t offset, off_t length);
    int (*ftruncate)(int fd, off_t length);
    int (*fdatasync)(int fd);
    int (*fsync)(int fd);
    int (*syncfs)(int fd);
    int (*linkat)(int fromFolder, const char *from, int toFolder, const char *to, int flags);
    int (*renameat2)(int fromFolder, const char *from, int toFolder, const char *to,
                     unsigned int flags);
    int (*unlinkat)(int folder, const char *name, int flags);
};

/// The calls every save goes through, the system's own until a test changes them.
FileReplaceCalls &fileReplaceCalls();

/// The system's own calls, for a test to put back or to pass on to.
const FileReplaceCalls &systemFileReplaceCalls();
