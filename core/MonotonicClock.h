#pragma once

#include <QtGlobal>

/// A clock that only runs forward, at the pace of real time, whatever is done to the time of
/// day: what the count is measured against. Behind a seam so that tests can move it.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    /// Milliseconds since an instant of its own, fixed for the run.
    virtual qint64 milliseconds() const = 0;
};

/// The system's steady clock.
class SteadyClock final : public MonotonicClock
{
public:
    qint64 milliseconds() const override;
};
