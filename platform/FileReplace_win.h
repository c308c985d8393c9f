#pragma once

#include <windows.h>

/// The system calls through which a save reaches the disk on Windows. The program never changes
/// them; a test puts its own in place to make one fail, as a full disk or a failing drive would.
struct FileReplaceCalls
{
    BOOL(WINAPI *writeFile)
    (HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
    BOOL(WINAPI *flushFileBuffers)(HANDLE file);
    BOOL(WINAPI *replaceFileW)
    (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
     LPVOID reserved);
    BOOL(WINAPI *moveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);
};

/// The calls every save goes through, the system's own until a test changes them.
FileReplaceCalls &fileReplaceCalls();

/// The system's own calls, for a test to put back or to pass on to.
const FileReplaceCalls &systemFileReplaceCalls();
