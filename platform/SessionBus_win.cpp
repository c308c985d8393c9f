// Windows has no session bus for Qt to ask for: nothing to keep to.
#include "SessionBus.h"

void useOnlyTheGivenSessionBus() {}
