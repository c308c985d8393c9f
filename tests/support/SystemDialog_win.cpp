/*
 * Finds a visible system dialog by going through the calling thread's top-level windows and
 * stopping at the first of the dialog class; null when none matches.
 */
#include "SystemDialog_win.h"

#include <iterator>

HWND systemDialogUp()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, int(std::size(name)));
            if (IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0) {
                *reinterpret_cast<HWND *>(out) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
