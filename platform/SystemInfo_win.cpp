// The version and memory queries on Windows.
#include "SystemInfo.h"

#include "AppError.h"

#include <windows.h>

namespace SystemInfo {

OsVersionInfo queryOsVersion()
{
    // RtlGetVersion tells the truth whatever the manifest says; GetVersionExW reports 6.2 to
    // a program that does not name the system in its manifest.
    using RtlGetVersionFunction = LONG(WINAPI *)(OSVERSIONINFOW *);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFunction>(
                    reinterpret_cast<void *>(::GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW system{};
    system.dwOSVersionInfoSize = sizeof system;
    if (!rtlGetVersion || rtlGetVersion(&system) != 0)
        return {};
    OsVersionInfo version;
    version.platformId = int(system.dwPlatformId);
    version.major = int(system.dwMajorVersion);
    version.minor = int(system.dwMinorVersion);
    version.build = quint32(system.dwBuildNumber);
    // Up to the first zero; the array need not hold one.
    const wchar_t *pack = system.szCSDVersion;
    version.servicePack = QString::fromWCharArray(
        pack, qsizetype(wcsnlen(pack, sizeof system.szCSDVersion / sizeof *pack)));
    return version;
}

quint64 totalPhysicalMemory()
{
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (!::GlobalMemoryStatusEx(&memory))
        throw AppError(QStringLiteral("Cannot read the size of the physical memory"));
    return memory.ullTotalPhys;
}

} // namespace SystemInfo
