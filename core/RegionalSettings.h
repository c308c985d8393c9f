#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

/// The user's regional settings that our date, time and number texts use. Every member starts
/// at the value used when the setting cannot be read.
struct RegionalSettings
{
    /// QDate::toString notation; each "/" stands for the date separator.
    QString shortDatePicture = QStringLiteral("M/d/yy");
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    bool hourLeadingZero = false;
    bool clock24Hour = false;
    bool designatorFirst = false;
    QString amText = QStringLiteral("am");
    QString pmText = QStringLiteral("pm");
    QChar thousandsSeparator = QLatin1Char(',');

    /// The settings a locale implies. The C locale means no regional settings were chosen, so
    /// every member keeps its fallback.
    static RegionalSettings fromLocale(const QLocale &locale);

    bool operator==(const RegionalSettings &other) const;
};
