// MessageBoxW: Windows' own box, drawn in the system's face and metrics at every scale.
#include "SystemMessageBox.h"

#include <QWidget>

#include <string>

#include <windows.h>

namespace SystemMessageBox {

namespace {

bool &toolkitOnly()
{
    static bool only = false;
    return only;
}

} // namespace

bool available()
{
    return !toolkitOnly();
}

Answer show(Kind kind, const QString &caption, const QString &text, QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    const HWND ownerWindow = window ? reinterpret_cast<HWND>(window->winId()) : nullptr;
    UINT type =
        kind == Kind::Error ? MB_ICONSTOP | MB_OK : MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON1;
    // Without an owner, task-modal disables every top-level window of the thread, as the
    // toolkit's application-modal box blocks them all.
    type |= ownerWindow ? MB_APPLMODAL : MB_TASKMODAL;
    const std::wstring wideCaption = caption.toStdWString();
    const std::wstring wideText = text.toStdWString();
    int answer = 0;
    do {
        answer = ::MessageBoxW(ownerWindow, wideText.c_str(), wideCaption.c_str(), type);
        // Windows gives Esc and the close box of a Yes/No box no effect; Wine takes them for
        // a Cancel that the box does not offer. Asked again, the question stays up for an answer.
    } while (answer == IDCANCEL && kind == Kind::Question);
    switch (answer) {
    case IDOK:
        return Answer::Ok;
    case IDYES:
        return Answer::Yes;
    case IDNO:
        return Answer::No;
    default: // 0: it could not be made, or EndDialog took it away
        return Answer::None;
    }
}

void useToolkitBoxes()
{
    toolkitOnly() = true;
}

} // namespace SystemMessageBox
