#pragma once

#include "ClockTexts.h"
#include "FakeClock.h"
#include "Stopwatch.h"

#include <QLocale>

/// The settings of `locale`, with `shortDate` (Qt's notation) for its short date where given:
/// Windows' users may set their own.
inline RegionalSettings formatsOf(const QString &locale, const QString &shortDate = QString())
{
    RegionalSettings settings = RegionalSettings::fromLocale(QLocale(locale));
    if (!shortDate.isEmpty())
        settings.shortDatePicture = shortDate;
    return settings;
}

/// A stopwatch whose stamps follow `settings` rather than the machine's, read from a fake
/// clock: what a window that lays itself out for the stamps is made with.
struct FormatsStopwatch
{
    explicit FormatsStopwatch(const RegionalSettings &settings)
        : texts(clock, [settings] { return settings; }), stopwatch(texts)
    {}
    Q_DISABLE_COPY_MOVE(FormatsStopwatch)

    FakeClock clock;
    ClockTexts texts;
    Stopwatch stopwatch;
};
