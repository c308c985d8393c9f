#include "KeyPlace.h"

#include <QKeyEvent>

namespace KeyPlace {

int usKey(const QKeyEvent &event)
{
    // Windows' virtual keys of the letters and digits are their place, in every layout, and
    // read as the US layout's characters: 'A' to 'Z' and '0' to '9'.
    const quint32 key = event.nativeVirtualKey();
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return int(key);
    return 0;
}

} // namespace KeyPlace
