#include "LaunchShow.h"

// A POSIX program is started with no show command: a desktop that wants the window minimized or
// maximized asks its window manager, which tells Qt.
LaunchShow launchShowCommand()
{
    return LaunchShow::Normal;
}
