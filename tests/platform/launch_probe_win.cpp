// Started by the platform test with one show command or another: its exit status is what the
// program would do with it (0 normal, 1 minimized, 2 maximized).
#include "LaunchShow.h"

int main()
{
    return int(launchShowCommand());
}
