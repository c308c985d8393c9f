// Windows' windows are its own: no X display, whatever the environment says.
#include "XDisplay.h"

QByteArray xDisplayName()
{
    return {};
}
