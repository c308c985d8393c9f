#pragma once

#include "Clock.h"

/// A clock that reads what the test set and counts its readings. With `secondsPerReading` it
/// moves on by that much after each reading, across midnight too, as the real one would
/// between two queries.
class FakeClock final : public Clock
{
public:
    mutable QDate date{1999, 12, 21};
    mutable QTime time{15, 7, 45};
    int secondsPerReading = 0;
    mutable int readings = 0;

    ClockReading now() const override
    {
        ++readings;
        const ClockReading reading{date, time};
        const int seconds = time.msecsSinceStartOfDay() / 1000 + secondsPerReading;
        constexpr int secondsPerDay = 24 * 60 * 60;
        date = date.addDays(seconds / secondsPerDay);
        time = QTime::fromMSecsSinceStartOfDay(seconds % secondsPerDay * 1000);
        return reading;
    }
};
