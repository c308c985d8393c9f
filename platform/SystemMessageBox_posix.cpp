// The desktops of POSIX systems have no message box of their own that a program calls: the
// toolkit's box is the one their users know.
#include "SystemMessageBox.h"

namespace SystemMessageBox {

bool available()
{
    return false;
}

Answer show(Kind, const QString &, const QString &, QWidget *)
{
    return Answer::None;
}

void useToolkitBoxes() {}

} // namespace SystemMessageBox
