#include "LaunchShow.h"

#include <windows.h>

// The show command that the starting program (a shortcut, the shell) put in the start-up
// information.
LaunchShow launchShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW))
        return LaunchShow::Normal;
    switch (startup.wShowWindow) {
    case SW_SHOWMINNOACTIVE: // 7, what a shortcut set to run minimized gives
        return LaunchShow::Minimized;
    case SW_SHOWMAXIMIZED: // 3
        return LaunchShow::Maximized;
    default:
        return LaunchShow::Normal;
    }
}
