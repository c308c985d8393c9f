#pragma once

#include "MonotonicClock.h"

/// A monotonic clock that stands where the test puts it.
class FakeMonotonicClock final : public MonotonicClock
{
public:
    qint64 now = 0;

    qint64 milliseconds() const override { return now; }
};
