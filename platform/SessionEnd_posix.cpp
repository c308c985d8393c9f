// The session manager's Die arrives as a Quit, which the application's own filter takes.
#include "SessionEnd.h"

void endWithTheSession() {}
