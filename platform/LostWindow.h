#pragma once

#include <functional>

class QWidget;

/// A window that the window system destroys behind the program's back, as another X client may
/// (XDestroyWindow, `xdotool windowclose`).
namespace LostWindow {

/// Calls `lost`, later, from the event loop, whenever the window system has destroyed the
/// native window of `window`, for as long as the widget lives; the widget then gets a new
/// native window at its next show.
void watch(QWidget &window, std::function<void()> lost);

} // namespace LostWindow
