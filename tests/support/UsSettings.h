#pragma once

#include "RegionalSettings.h"

/// The settings of the usual US example: M/d/yy, "/" and ":", no leading zero on hours, the
/// 12-hour clock with the designator after the time, "AM" and "PM".
inline RegionalSettings us12Hour()
{
    RegionalSettings settings;
    settings.amText = QStringLiteral("AM");
    settings.pmText = QStringLiteral("PM");
    return settings;
}
