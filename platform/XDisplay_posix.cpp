// The X display, as POSIX systems name it to a process.
#include "XDisplay.h"

#include <QtGlobal>

QByteArray xDisplayName()
{
    return qgetenv("DISPLAY");
}
