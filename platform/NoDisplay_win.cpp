// Windows always has its window system: the guard has nothing to hold.
#include "NoDisplay.h"

NoDisplayGuard::NoDisplayGuard() = default;

NoDisplayGuard::~NoDisplayGuard() = default;
