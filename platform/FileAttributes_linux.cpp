// What a new log keeps of the file it replaces, or gets as a new file: the old one's extended
// attributes read by descriptor, the mode a plain creation would give, and the order in which
// owner, mode and attributes go onto the new file.
#include "FileAttributes_linux.h"
#include "FileReplace_linux.h"

#include <QFile>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char AccessAcl[] = "system.posix_acl_access";

/// Where the old file's attributes are read from: a descriptor open for reading, or else an
/// O_PATH handle read through /proc, for a file its saver may write but not read.
struct AttributeSource
{
    int fd = -1;
    bool throughProc = false;
};

/// One extended attribute's value, or the list of names when `name` is null: the size may grow
/// between asking for it and reading.
std::optional<QByteArray> readAttribute(const AttributeSource &source, const char *name)
{
    const QByteArray path = source.throughProc ? procPath(source.fd) : QByteArray();
    const auto get = [&](char *value, size_t size) -> ssize_t {
        if (source.throughProc)
            return name ? ::getxattr(path.constData(), name, value, size)
                        : ::listxattr(path.constData(), value, size);
        return name ? ::fgetxattr(source.fd, name, value, size)
                    : ::flistxattr(source.fd, value, size);
    };
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(qsizetype(size), '\0');
        const ssize_t read = size == 0 ? 0 : get(value.data(), size_t(value.size()));
        if (read >= 0) {
            value.truncate(read);
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

/// The process's umask, which cannot be read without being set: from /proc where it is there,
/// else set and put back at once (another thread making a file in that instant would get none).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

/// The folder's default ACL, if it has one that can be read.
std::optional<QByteArray> defaultAcl(int folder)
{
    const char name[] = "system.posix_acl_default";
    QByteArray value(8192, '\0');
    ssize_t size =
        ::getxattr(procPath(folder).constData(), name, value.data(), size_t(value.size()));
    if (size < 0 && errno != ENODATA && errno != ENOTSUP) {
        const Descriptor readable(
            fileReplaceCalls().openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
        size = readable.get() < 0
                   ? -1
                   : ::fgetxattr(readable.get(), name, value.data(), size_t(value.size()));
    }
    if (size <= 0)
        return std::nullopt;
    value.truncate(size);
    return value;
}

} // namespace

QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

bool readAttributes(const Destination &place, Attributes &attributes)
{
    const int folder = place.folder.get();
    const char *name = place.name.constData();
    AttributeSource source;
    // Non-blocking and not through a link: a name that turned into a FIFO or link is not
    // opened, and the check below refuses it.
    Descriptor file(fileReplaceCalls().openat(
        folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (file.get() < 0) {
        if (errno != EACCES)
            return false;
        file.reset(fileReplaceCalls().openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
        source.throughProc = true;
    }
    source.fd = file.get();
    if (source.fd < 0 || !sameEntry(source.fd, place.entry))
        return false;
    const std::optional<QByteArray> names = readAttribute(source, nullptr);
    if (!names)
        return errno == ENOTSUP; // a file system without attributes has none to keep
    for (const QByteArray &attribute : names->split('\0')) {
        if (attribute.isEmpty())
            continue;
        const std::optional<QByteArray> value = readAttribute(source, attribute.constData());
        if (!value)
            return false;
        attributes.append({attribute, *value});
    }
    return true;
}

mode_t newFileMode(int folder)
{
    const mode_t asked = 0666;
    const std::optional<QByteArray> acl = defaultAcl(folder);
    // The kernel's form: a version word, then entries of a 16-bit tag, 16-bit permissions and a
    // 32-bit id, little-endian.
    if (!acl || acl->size() < 4 || (acl->size() - 4) % 8 != 0)
        return asked & ~currentUmask();
    const auto word = [&](qsizetype at) {
        return uint(uchar(acl->at(at))) | uint(uchar(acl->at(at + 1))) << 8;
    };
    std::optional<uint> owner, group, mask, others;
    for (qsizetype at = 4; at < acl->size(); at += 8) {
        const uint tag = word(at);
        const uint permissions = word(at + 2) & 7;
        if (tag == 0x01)
            owner = permissions;
        else if (tag == 0x04)
            group = permissions;
        else if (tag == 0x10)
            mask = permissions;
        else if (tag == 0x20)
            others = permissions;
    }
    if (!owner || !group || !others)
        return asked & ~currentUmask();
    const uint groupClass = mask ? *mask : *group;
    return mode_t((*owner << 6 | groupClass << 3 | *others) & asked);
}

bool keep(int fd, const Kept &kept)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    if (kept.replacing && (now.st_uid != kept.owner || now.st_gid != kept.group)) {
        if (fileReplaceCalls().fchown(fd, kept.owner, kept.group) != 0 || ::fstat(fd, &now) != 0)
            return false;
    }
    // A new log is private where its mode cannot be widened: it promises no mode of its own.
    if ((now.st_mode & 07777) != kept.mode && fileReplaceCalls().fchmod(fd, kept.mode) != 0 &&
        kept.replacing)
        return false;
    if (!kept.replacing)
        return true;
    const QByteArray *acl = nullptr;
    for (const auto &[name, value] : kept.attributes) {
        if (name == AccessAcl) {
            acl = &value;
            continue;
        }
        if (fileReplaceCalls().fsetxattr(fd, name.constData(), value.constData(),
                                         size_t(value.size()), 0) != 0)
            return false;
    }
    if (acl) {
        if (fileReplaceCalls().fsetxattr(fd, AccessAcl, acl->constData(), size_t(acl->size()), 0) !=
            0)
            return false;
    } else if (::fremovexattr(fd, AccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
        // The folder's default ACL gave the new file an access ACL that the old one did not have.
        return false;
    }
    // An ACL sets the permission bits as the old one had them, but clears set-group-ID for a
    // saver outside the file's group who may not keep it: then the mode is asked once more.
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_mode & 07777) != kept.mode &&
        (fileReplaceCalls().fchmod(fd, kept.mode) != 0 || ::fstat(fd, &now) != 0 ||
         (now.st_mode & 07777) != kept.mode))
        return false;
    return true;
}
