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

    /// The settings two locales imply: the date and time settings come from `timeLocale`, the
    /// thousands separator from `numericLocale`. The C locale means no regional settings were
    /// chosen, so the members it would give keep their fallbacks.
    static RegionalSettings fromLocales(const QLocale &timeLocale, const QLocale &numericLocale);
    static RegionalSettings fromLocale(const QLocale &locale)
    {
        return fromLocales(locale, locale);
    }

    bool operator==(const RegionalSettings &other) const;
};
