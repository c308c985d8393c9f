// Titles on Linux desktops: on X11 through the Xlib connection that Qt's X11 platform plugin
// shares with us. Wayland has no icon name and never tells of minimizing: there Qt does all.
#include "WindowTitle.h"

#include <QGuiApplication>
#include <QWidget>

// Xlib's macros (None, Bool, Status...) clash with Qt's names; it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

/// The display of Qt's X11 platform, or nullptr on any other platform. The platform is asked by
/// name: offscreen answers for X11 too, without a display.
Display *x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->display();
    return nullptr;
}

} // namespace

namespace WindowTitle {

void setIconName(QWidget &window, const QString &name)
{
    if (name == window.windowIconText())
        return;
    window.setWindowIconText(name); // _NET_WM_ICON_NAME, which Qt writes
    Display *display = x11Display();
    if (!display)
        return;
    // The legacy WM_ICON_NAME: Latin-1 where the text allows it, else compound text.
    QByteArray utf8 = name.toUtf8();
    char *list[] = {utf8.data()};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMIconName(display, static_cast<Window>(window.winId()), &property);
        XFree(property.value);
    }
    sendNow();
}

std::optional<bool> minimizedAsReported(const QWidget &window)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::nullopt;
    Display *display = x11Display();
    // Qt hears of every minimize the window manager makes, and takes a request of ours for done
    // at once: only a window Qt holds minimized needs the window manager's word.
    if (!display || !window.isMinimized())
        return window.isMinimized();
    static const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    bool iconic = false;
    if (XGetWindowProperty(display, static_cast<Window>(window.winId()), wmState, 0, 1, False,
                           wmState, &type, &format, &items, &after, &data) == Success) {
        iconic = type == wmState && format == 32 && items == 1 &&
                 *reinterpret_cast<const long *>(data) == IconicState;
    }
    if (data)
        XFree(data);
    return iconic;
}

void sendNow()
{
    // Qt writes the legacy WM_NAME through Xlib and leaves it in Xlib's buffer until some later
    // request goes out. The window manager then sees two title changes a tick, each a wake-up
    // of its own, and a window manager that reads only WM_NAME shows the title late.
    if (Display *display = x11Display())
        XFlush(display);
}

} // namespace WindowTitle
