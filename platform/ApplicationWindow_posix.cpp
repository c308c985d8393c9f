// X11 and Wayland know no application window: a taskbar shows the main window itself.
#include "ApplicationWindow.h"

std::unique_ptr<ApplicationWindow> ApplicationWindow::create()
{
    return nullptr;
}
