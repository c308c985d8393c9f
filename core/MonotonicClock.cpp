/*
 * Counts milliseconds on the standard library's steady clock.
 */
#include "MonotonicClock.h"

#include <chrono>

qint64 SteadyClock::milliseconds() const
{
    using namespace std::chrono;
    // The cast truncates: 1999.9 ms gives 1999.
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}
