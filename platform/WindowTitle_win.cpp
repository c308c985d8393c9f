// Titles on Windows: SetWindowTextW, which Qt calls, reaches the window and its taskbar button
// before it returns.
#include "WindowTitle.h"

namespace WindowTitle {

void sendNow() {}

} // namespace WindowTitle
