#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

/// The operating system's version in the terms of the Windows version query. Every member
/// starts at the value of a failed query.
struct OsVersionInfo
{
    /// 1: the Windows 95 family, 2: the Windows NT family; any other value names no family.
    int platformId = 0;
    int major = 0;
    int minor = 0;
    quint32 build = 0;
    /// The service pack, or what stands in for it on another system.
    QString servicePack;
    /// The name of a system that is not Windows; empty: the name follows from platformId.
    QString name;
};

/// What the About box reads of the machine it runs on: the system's version and memory queries.
namespace SystemInfo {

/// The running system's version, read on the first call and kept for the rest of the run, so
/// the program calls it at start-up. A reading that fails gives the failed-query values.
const OsVersionInfo &osVersion();

/// The system's version query itself, made afresh at every call.
OsVersionInfo queryOsVersion();

/// The version of a system that reports itself as uname does: its kernel's name and release
/// ("6.1.0-18-amd64" gives 6, 1 and build 0), with the distribution's name in place of the
/// service pack. No name, or a release that does not start "major.minor", is a failed reading.
OsVersionInfo kernelVersion(const QString &kernelName, const QString &release,
                            const QString &distribution);

/// The distribution as its os-release file names it: NAME, then VERSION_ID where it has one
/// ("Debian GNU/Linux 12", "Arch Linux"). The first of `paths` that can be read is taken;
/// none of them gives an empty text.
QString distributionName(const QStringList &paths = {QStringLiteral("/etc/os-release"),
                                                     QStringLiteral("/usr/lib/os-release")});

/// The same from the contents of an os-release file.
QString distributionFromOsRelease(const QString &contents);

/// The total physical memory in bytes, read afresh at every call. Throws AppError when the
/// system cannot tell.
quint64 totalPhysicalMemory();

} // namespace SystemInfo
