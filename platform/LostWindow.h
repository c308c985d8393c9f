#pragma once

#include <functional>

class QWidget;

/// A window that the window system destroys behind the program's back, as another X client may
/// (XDestroyWindow, `xdotool windowclose`).
namespace LostWindow {

/// Calls `lost` at once, as the window system's news that it has destroyed the native window
/// of `window` arrives and before the events after it are handled, for as long as the widget
/// lives. The widget then gets a new native window at its next show.
void watch(QWidget &window, std::function<void()> lost);

} // namespace LostWindow
