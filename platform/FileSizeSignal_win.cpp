// Windows has no file size signal: a write past a quota fails and returns.
#include "FileSizeSignal.h"

void ignoreFileSizeSignal() {}
