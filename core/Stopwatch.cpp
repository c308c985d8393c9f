#include "Stopwatch.h"

#include "AppError.h"

namespace {

const QString TitlePrefix = QStringLiteral("Elapsed: ");

QString twoDigitsOrMore(qint32 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

StopwatchHost &Stopwatch::host() const
{
    if (!m_host)
        throw AppError(QStringLiteral("The stopwatch has no window"));
    return *m_host;
}

void Stopwatch::Initialize()
{
    host().SetApplicationTitle(TitlePrefix + FormatElapsed(0, 0, 0));
    SavedLogCount = 0;
    DayName = m_texts->weekdayNameOfToday();
}

void Stopwatch::Start()
{
    // A Start while counting leaves the running period alone, and so where it is measured from.
    const bool begins = host().TickInterval() != CountingInterval;
    host().SetTickInterval(CountingInterval);
    if (begins && m_clock) {
        m_measuring = true;
        m_countingSince = m_clock->milliseconds();
        m_secondsSince = 0;
    }
    StartedAt = m_texts->MakeStamp();
}

void Stopwatch::Stop()
{
    m_measuring = false;
    host().SetTickInterval(StoppedInterval);
    StoppedAt = m_texts->MakeStamp();
}

void Stopwatch::Reset()
{
    if (host().TickInterval() == CountingInterval) {
        Stop();
        return;
    }
    // Shown before the fields are cleared, so a throw from the host leaves the count as it was.
    showDisplayAndTitle(FormatElapsed(0, 0, 0));
    ElapsedHours = 0;
    ElapsedMinutes = 0;
    ElapsedSeconds = 0;
}

// A timer's tick may come late, or one late tick may stand for several that a busy moment of
// the program swallowed. So a tick brings the count to the whole seconds run since counting
// began, to the nearest second, so that a timer firing a little early or late counts one; and
// never less than one second, since a tick is a second (so is one without a clock or a Start).
// The seconds are carried one by one: catching up gives what as many single ticks give.
void Stopwatch::Tick()
{
    qint64 seconds = 1;
    if (m_measuring) {
        const qint64 ran = (m_clock->milliseconds() - m_countingSince + 500) / 1000;
        seconds = qMax(qint64(1), ran - m_secondsSince);
        m_secondsSince += seconds;
    }
    for (; seconds > 0; --seconds)
        countOneSecond();
    showDisplayAndTitle(FormatElapsed());
}

void Stopwatch::countOneSecond()
{
    if (ElapsedSeconds < 60)
        ++ElapsedSeconds;
    if (ElapsedSeconds == 60) {
        ElapsedSeconds = 0;
        if (ElapsedMinutes < 60)
            ++ElapsedMinutes;
        if (ElapsedMinutes == 60) {
            ++ElapsedHours;
            ElapsedMinutes = 0;
        }
    }
}

void Stopwatch::showDisplayAndTitle(const QString &text)
{
    StopwatchHost &owner = host();
    owner.SetDisplayText(text);
    owner.SetApplicationTitle(TitlePrefix + owner.DisplayText());
}

QString Stopwatch::FormatElapsed() const
{
    return FormatElapsed(ElapsedHours, ElapsedMinutes, ElapsedSeconds);
}

QString Stopwatch::FormatElapsed(qint32 hours, qint32 minutes, qint32 seconds)
{
    return twoDigitsOrMore(hours) + QLatin1Char(':') + twoDigitsOrMore(minutes) + QLatin1Char(':') +
           twoDigitsOrMore(seconds);
}
