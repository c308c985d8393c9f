#include "WindowTitle.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(TOLVANIC_HAVE_XLIB)
// Xlib's macros (None, Bool, Status...) clash with Qt's names; it comes after every Qt header.
#include <X11/Xlib.h>
#endif

namespace WindowTitle {

void set(QWidget &window, const QString &title)
{
    if (title == window.windowTitle())
        return;
    window.setWindowTitle(title);
    // On Wayland Qt draws the title bar itself, into the window's next frame; a window that
    // repaints nothing else would show its first title for ever.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        window.update(0, 0, 1, 1);
#if defined(TOLVANIC_HAVE_XLIB)
    // Qt writes the legacy WM_NAME through Xlib and leaves it in Xlib's buffer until some later
    // request goes out. The window manager then sees two title changes a tick, each a wake-up
    // of its own, and a window manager that reads only WM_NAME shows the title late.
    // The platform is asked by name: offscreen answers for X11 too, without a display.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display *display = x11->display())
            XFlush(display);
#endif
}

} // namespace WindowTitle
