// Windows' rule for a window's focus cues, kept by the program for its painted ones: the
// window's own user-interface state holds it only for the system's controls (and Wine keeps it
// for none), so it is also told, for anything of the system's in the window.
#include "FocusCues.h"

#include <QVariant>
#include <QWidget>

#include <windows.h>

namespace FocusCues {

namespace {

const char *const Hidden = "focusCuesHidden";

HWND handleOf(const QWidget &window)
{
    return reinterpret_cast<HWND>(window.window()->winId());
}

} // namespace

void start(QWidget &window)
{
    BOOL alwaysShown = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &alwaysShown, 0);
    if (alwaysShown)
        return;
    window.window()->setProperty(Hidden, true);
    SendMessageW(handleOf(window), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
}

void keyboardUsed(QWidget &window)
{
    if (shown(window))
        return;
    window.window()->setProperty(Hidden, false);
    SendMessageW(handleOf(window), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    window.window()->update();
}

bool shown(const QWidget &window)
{
    return !window.window()->property(Hidden).toBool();
}

} // namespace FocusCues
