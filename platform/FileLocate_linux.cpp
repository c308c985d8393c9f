// The walk of a name to the folder and entry a save works on, one folder handle at a time.
#include "FileLocate_linux.h"
#include "FileReplace_linux.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

/// The most links the kernel follows in one name.
constexpr int MaxLinks = 40;

int openFolder(int folder, const char *name, int follow)
{
    return fileReplaceCalls().openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC | follow, 0);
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

} // namespace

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
        if (fileReplaceCalls().fstatat(place.folder.get(), name.constData(), &entry,
                                       AT_SYMLINK_NOFOLLOW) != 0) {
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

bool sameEntry(int fd, const struct stat &seen)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino &&
           (now.st_mode & S_IFMT) == (seen.st_mode & S_IFMT);
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino &&
           (one.st_mode & S_IFMT) == (other.st_mode & S_IFMT);
}
