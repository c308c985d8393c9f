#pragma once

#include "AppError.h"
#include "StopwatchHost.h"

#include <QStringList>

/// The main window's four operations, recorded in order. The tick timer follows the host
/// contract: the same interval changes nothing, a new one restarts, and a refused timer leaves
/// the interval set and raises.
class FakeHost : public StopwatchHost
{
public:
    mutable QStringList calls; // reads of the display are recorded too
    int interval = 0;
    int timersStarted = 0;
    bool refuseTimers = false;
    QString display = QStringLiteral("00:00:00");
    QString title;

    void SetTickInterval(int milliseconds) override
    {
        calls.append(QStringLiteral("interval %1").arg(milliseconds));
        if (milliseconds == interval)
            return;
        interval = milliseconds;
        if (milliseconds == 0)
            return;
        if (refuseTimers)
            throw AppError(QStringLiteral("Not enough timers available"));
        ++timersStarted;
    }
    int TickInterval() const override { return interval; }
    void SetDisplayText(const QString &text) override
    {
        calls.append(QStringLiteral("display ") + text);
        display = text;
    }
    QString DisplayText() const override
    {
        calls.append(QStringLiteral("read display"));
        return display;
    }
    void SetApplicationTitle(const QString &text) override
    {
        calls.append(QStringLiteral("title ") + text);
        title = text;
    }
};
