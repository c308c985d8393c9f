// Titles on Windows: SetWindowTextW, which Qt calls, reaches the window and its taskbar button
// before it returns.
#include "WindowTitle.h"

#include <QWidget>

#include <windows.h>

namespace WindowTitle {

void setIconName(QWidget &window, const QString &name)
{
    // Windows has no icon name: the taskbar button shows the title. Qt keeps the text.
    window.setWindowIconText(name);
}

std::optional<bool> minimizedAsReported(const QWidget &window)
{
    // The system's own word, which every minimize, ours or the user's, changes at once.
    if (const WId handle = window.internalWinId())
        return ::IsIconic(reinterpret_cast<HWND>(handle)) != 0;
    return window.isMinimized();
}

void sendNow() {}

} // namespace WindowTitle
