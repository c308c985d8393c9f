#include "Clock.h"

QDate SystemClock::currentDate() const
{
    return QDate::currentDate();
}

QTime SystemClock::currentTime() const
{
    const QTime now = QTime::currentTime();
    return QTime(now.hour(), now.minute(), now.second());
}
