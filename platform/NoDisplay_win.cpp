// Windows always has its window system, its own: the guard has nothing to hold, and there is
// no X display, whatever the environment says.
#include "NoDisplay.h"

QByteArray xDisplayName()
{
    return {};
}

NoDisplayGuard::NoDisplayGuard() = default;

NoDisplayGuard::~NoDisplayGuard() = default;
