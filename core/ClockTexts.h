#pragma once

#include "Clock.h"
#include "RegionalSettings.h"

#include <QString>

#include <functional>

/// Every text that carries a date or a time of day: stamps, the weekday name and the clock
/// caption. Dates and times follow the regional settings; the fixed words are English.
class ClockTexts
{
public:
    using SettingsSource = std::function<RegionalSettings()>;

    /// Reads the settings from `source` at once and again at every reloadSettings().
    ClockTexts(const Clock &clock, SettingsSource source);

    /// Reads the settings again; called on the platform's notice that they changed.
    void reloadSettings();
    const RegionalSettings &settings() const { return m_settings; }

    /// "Date: " date " Time: " time, both from one reading of the clock.
    QString MakeStamp() const;
    /// The stamp of `date` at `time`.
    QString stamp(const QDate &date, const QTime &time) const;
    /// Today's weekday from the fixed English table.
    QString weekdayNameOfToday() const;
    /// `dayName` (the start-up day, not today's), ": ", today's date, " ", the time now, both
    /// from one reading of the clock.
    QString ClockCaption(const QString &dayName) const;

    QString dateText(const QDate &date) const;
    QString timeText(const QTime &time) const;

    /// The table's names: 1 is Sunday … 7 is Saturday.
    static QString weekdayName(int number);

private:
    const Clock *m_clock;
    SettingsSource m_source;
    RegionalSettings m_settings;
};
