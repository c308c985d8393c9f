#pragma once

#include <windows.h>

/// Closes the handle it holds, on every path out, unless close() did already.
class WinHandle
{
public:
    explicit WinHandle(HANDLE handle) : m_handle(handle) {}
    WinHandle(const WinHandle &) = delete;
    WinHandle &operator=(const WinHandle &) = delete;
    ~WinHandle()
    {
        if (valid())
            ::CloseHandle(m_handle);
    }
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    /// Closes now and tells whether the system reported success.
    bool close()
    {
        const HANDLE handle = m_handle;
        m_handle = nullptr;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};
