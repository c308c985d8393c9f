// D-Bus's library takes an unset session address for "autolaunch:", which runs dbus-launch.
#include "SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

void useOnlyTheGivenSessionBus()
{
    // An address of no transport that the library knows: every attempt to connect fails at
    // once, and nothing is launched. Programs started from here inherit it, and start none
    // either.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
}
