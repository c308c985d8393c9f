#pragma once

#include <QDate>
#include <QTime>

/// The local clock, behind a seam so that tests can set the date and time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate currentDate() const = 0;
    /// Whole seconds: milliseconds are dropped, not rounded.
    virtual QTime currentTime() const = 0;
};

/// The operating system's local time.
class SystemClock final : public Clock
{
public:
    QDate currentDate() const override;
    QTime currentTime() const override;
};
