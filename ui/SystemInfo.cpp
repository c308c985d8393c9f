/*
 * Reads the kernel version and the memory size from the system. OsVersion keeps what KernelVersion
 * parses from the uname strings; an unreadable version gives an empty result, an unreadable memory
 * size an exception.
 */
#include "SystemInfo.h"

#include "AppError.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

OsVersionInfo readOsVersion()
{
    utsname system{};
    if (uname(&system) != 0)
        return {};
    return SystemInfo::KernelVersion(QString::fromLocal8Bit(system.sysname),
                                     QString::fromLocal8Bit(system.release),
                                     QSysInfo::prettyProductName());
}

} // namespace

namespace SystemInfo {

const OsVersionInfo &OsVersion()
{
    // Filled on the first call only, so a failed read is kept too, not retried.
    static const OsVersionInfo version = readOsVersion();
    return version;
}

OsVersionInfo KernelVersion(const QString &kernelName, const QString &release,
                            const QString &distribution)
{
    // Anchored only at the start: "6.8.0-45-generic" gives 6, 8 and 0, and "6.8" matches without a
    // build.
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)\.(\d+)(?:\.(\d+))?)"));
    const QRegularExpressionMatch match = numbers.match(release);
    if (kernelName.isEmpty() || !match.hasMatch())
        return {};
    bool majorOk = false;
    bool minorOk = false;
    // Starts true because a release without a third number skips that conversion.
    bool buildOk = true;
    OsVersionInfo version;
    version.major = match.captured(1).toInt(&majorOk);
    version.minor = match.captured(2).toInt(&minorOk);
    if (match.hasCaptured(3))
        version.build = match.captured(3).toUInt(&buildOk);
    // Digits can still overflow, and toInt then returns 0, which would pass for a real number.
    if (!majorOk || !minorOk || !buildOk)
        return {};
    version.servicePack = distribution;
    version.name = kernelName;
    return version;
}

quint64 TotalPhysicalMemory()
{
    struct sysinfo memory
    {};
    if (sysinfo(&memory) != 0)
        throw AppError(QStringLiteral("Cannot read the size of the physical memory"));
    // Both factors are native words; a 32-bit system reports more than 4 GiB in larger units.
    return quint64(memory.totalram) * memory.mem_unit;
}

} // namespace SystemInfo
