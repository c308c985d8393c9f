#pragma once

#include <QString>

/// What the stopwatch needs of its owner, the main window: the tick timer, the display and the
/// application title.
///
/// Contract of the tick interval: setting the value it already has changes nothing (a running
/// period is neither restarted nor re-phased); a new value first stops the old timer and, for
/// 1000, asks for a new one whose first tick comes 1000 ms later. When that request is refused
/// the interval already reads the new value and AppError("Not enough timers available") is raised.
class StopwatchHost
{
public:
    virtual ~StopwatchHost() = default;
    virtual void SetTickInterval(int milliseconds) = 0;
    virtual int TickInterval() const = 0;
    virtual void SetDisplayText(const QString &text) = 0;
    virtual QString DisplayText() const = 0;
    virtual void SetApplicationTitle(const QString &title) = 0;
};
