#pragma once

#include <QString>

class QWidget;

/// The title of a top-level window, which the desktop shows in its title bar and, for the main
/// window while minimized, on its taskbar entry.
namespace WindowTitle {

/// Sets a top-level window's title so that the window manager receives it as one change: the
/// modern and the legacy title properties reach the display server together.
void set(QWidget &window, const QString &title);

/// Sends what Qt has queued for the display server at once, where it would wait otherwise.
void sendNow();

} // namespace WindowTitle
