// Linux desktops show the focus from the start: on the main window's black only a visible cue
// tells a keyboard user where they are.
#include "FocusCues.h"

namespace FocusCues {

void start(QWidget &) {}

void keyboardUsed(QWidget &) {}

bool shown(const QWidget &)
{
    return true;
}

} // namespace FocusCues
