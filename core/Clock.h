#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

/// One reading of the local clock: the date and the time of day of the same instant.
struct ClockReading
{
    QDate date;
    /// Whole seconds: milliseconds are dropped, not rounded.
    QTime time;
};

/// The local clock, behind a seam so that tests can set the date and time.
class Clock
{
public:
    virtual ~Clock() = default;
    /// Read once per text: a date and a time read apart can straddle midnight.
    virtual ClockReading now() const = 0;
};

/// The operating system's local time.
class SystemClock final : public Clock
{
public:
    ClockReading now() const override;
    /// What the clock reads at a local instant: its date, and its time in whole seconds.
    static ClockReading reading(const QDateTime &instant);
};
