// Titles on X11, through the Xlib connection that Qt's X11 platform plugin shares with us.
#include "WindowTitle.h"

#include <QGuiApplication>

// Xlib's macros (None, Bool, Status...) clash with Qt's names; it comes after every Qt header.
#include <X11/Xlib.h>

namespace WindowTitle {

void sendNow()
{
    // Qt writes the legacy WM_NAME through Xlib and leaves it in Xlib's buffer until some later
    // request goes out. The window manager then sees two title changes a tick, each a wake-up
    // of its own, and a window manager that reads only WM_NAME shows the title late.
    // The platform is asked by name: offscreen answers for X11 too, without a display.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display *display = x11->display())
            XFlush(display);
}

} // namespace WindowTitle
