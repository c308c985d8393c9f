// On Windows only the thread that made a window can destroy it: no other program takes ours.
#include "LostWindow.h"

namespace LostWindow {

void watch(QWidget &, std::function<void()>) {}

} // namespace LostWindow
