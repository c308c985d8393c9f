/*
 * Turns start, stop, reset and tick commands into changes of the host's timer, display and title,
 * while keeping the count itself. A host must be attached first, since each of these commands
 * reaches it through host(), which throws AppError when none is bound.
 */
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
    // Set first: if the host refuses the timer and throws, StartedAt keeps the previous stamp.
    host().SetTickInterval(CountingInterval);
    StartedAt = m_texts->MakeStamp();
}

void Stopwatch::Stop()
{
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

void Stopwatch::Tick()
{
    if (ElapsedSeconds < 60)
        ++ElapsedSeconds;
    // Carries run upward within one tick: 00:59:59 reaches 60 seconds, then 60 minutes, and ends
    // as 01:00:00.
    if (ElapsedSeconds == 60) {
        ElapsedSeconds = 0;
        if (ElapsedMinutes < 60)
            ++ElapsedMinutes;
        if (ElapsedMinutes == 60) {
            ++ElapsedHours;
            ElapsedMinutes = 0;
        }
    }
    showDisplayAndTitle(FormatElapsed());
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
