#pragma once

#include "ClockTexts.h"
#include "MonotonicClock.h"
#include "StopwatchHost.h"

#include <QString>

/// The whole working state of one run: the elapsed counter, the stamps of the last start and
/// stop, the start-up weekday and the number of saved logs. Whether it counts is the host's
/// tick interval (1000 counting, 0 stopped); there is no flag of its own.
class Stopwatch
{
public:
    static constexpr int CountingInterval = 1000;
    static constexpr int StoppedInterval = 0;

    /// Counts against `clock` where one is given; without one, each tick is one second.
    explicit Stopwatch(const ClockTexts &texts, const MonotonicClock *clock = nullptr)
        : m_texts(&texts), m_clock(clock)
    {}

    /// Binds the owner whose timer, display and title the commands drive.
    void attach(StopwatchHost &host) { m_host = &host; }
    void detach() { m_host = nullptr; }

    void Initialize();
    void Start();
    void Stop();
    /// Stops while counting; clears the count and the display while stopped.
    void Reset();
    /// One second more, or as many as have run since counting began and are not yet counted;
    /// then the display and the title that it reads back.
    void Tick();
    void CountSavedLog() { ++SavedLogCount; }

    /// hh:mm:ss, each field two digits or more; hours never wrap.
    QString FormatElapsed() const;
    static QString FormatElapsed(qint32 hours, qint32 minutes, qint32 seconds);

    qint32 elapsedHours() const { return ElapsedHours; }
    qint32 elapsedMinutes() const { return ElapsedMinutes; }
    qint32 elapsedSeconds() const { return ElapsedSeconds; }
    const QString &startedAt() const { return StartedAt; }
    const QString &stoppedAt() const { return StoppedAt; }
    qint32 savedLogCount() const { return SavedLogCount; }
    const QString &dayName() const { return DayName; }
    /// The texts its stamps are made with.
    const ClockTexts &clockTexts() const { return *m_texts; }
    /// What the count is measured against, if anything.
    const MonotonicClock *monotonicClock() const { return m_clock; }

private:
    StopwatchHost &host() const;
    void showDisplayAndTitle(const QString &text);
    void countOneSecond();

    const ClockTexts *m_texts;
    const MonotonicClock *m_clock;
    StopwatchHost *m_host = nullptr;
    // Where the clock stood when counting began, and the seconds counted since; none while
    // stopped, or without a clock.
    bool m_measuring = false;
    qint64 m_countingSince = 0;
    qint64 m_secondsSince = 0;

    qint32 ElapsedHours = 0;
    qint32 ElapsedMinutes = 0;
    qint32 ElapsedSeconds = 0;
    QString StartedAt;
    QString StoppedAt;
    qint32 SavedLogCount = 0;
    QString DayName;
};
