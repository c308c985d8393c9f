#include "WindowTitle.h"

#include <QGuiApplication>
#include <QWidget>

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
    sendNow();
}

} // namespace WindowTitle
