/*
 * Splits one local instant into its date and whole-second time.
 */
#include "Clock.h"

#include <QDateTime>

ClockReading SystemClock::now() const
{
    return reading(QDateTime::currentDateTime());
}

ClockReading SystemClock::reading(const QDateTime &instant)
{
    const QTime time = instant.time();
    // 23:59:59.999 gives 23:59:59, still on that date.
    return {instant.date(), QTime(time.hour(), time.minute(), time.second())};
}
