/*
 * Splits a single system reading, so midnight cannot fall between the halves.
 */
#include "Clock.h"

#include <QDateTime>

ClockReading SystemClock::now() const
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    return {now.date(), QTime(time.hour(), time.minute(), time.second())};
}
