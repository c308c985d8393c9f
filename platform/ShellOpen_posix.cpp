// The shell's "open" on freedesktop desktops: Qt hands the address to xdg-open or the portal.
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace ShellOpen {

bool openAddress(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}

} // namespace ShellOpen
