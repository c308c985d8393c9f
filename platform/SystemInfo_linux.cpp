// The version and memory queries on Linux.
#include "SystemInfo.h"

#include "AppError.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace SystemInfo {

OsVersionInfo queryOsVersion()
{
    utsname system{};
    if (uname(&system) != 0)
        return {};
    return kernelVersion(QString::fromLocal8Bit(system.sysname),
                         QString::fromLocal8Bit(system.release), distributionName());
}

quint64 totalPhysicalMemory()
{
    struct sysinfo memory
    {};
    if (sysinfo(&memory) != 0)
        throw AppError(QStringLiteral("Cannot read the size of the physical memory"));
    // Both factors are native words; a 32-bit system reports more than 4 GiB in larger units.
    return quint64(memory.totalram) * memory.mem_unit;
}

} // namespace SystemInfo
