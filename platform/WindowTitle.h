#pragma once

#include <QString>

#include <optional>

class QWidget;

/// The title of a top-level window, which the desktop shows in its title bar and, for the main
/// window while minimized, on its taskbar entry.
namespace WindowTitle {

/// Sets a top-level window's title so that the window manager receives it as one change: the
/// modern and the legacy title properties reach the display server together.
void set(QWidget &window, const QString &title);

/// Sets a top-level window's icon name, the text a taskbar shows for it, in the modern and, on
/// X11, the legacy property that older taskbars and docks read; both go out at once.
void setIconName(QWidget &window, const QString &name);

/// Whether the window is minimized as the window system reports it: on X11, the window manager's
/// WM_STATE reads Iconic. A request to minimize that the window manager ignored leaves it not
/// minimized. Empty where the window system never tells (Wayland).
std::optional<bool> minimizedAsReported(const QWidget &window);

/// Sends what Qt has queued for the display server at once, where it would wait otherwise.
void sendNow();

} // namespace WindowTitle
