#pragma once

#include <QFontMetrics>
#include <QString>

class ClockTexts;

/// The widest that `prefix` and a stamp of `texts` can be drawn, on any day of the year and at
/// any time of day: every month and weekday name, one- and two-digit days, months and hours, both
/// designators, the widest digit in every place.
int widestStampWidth(const QFontMetrics &metrics, const ClockTexts &texts, const QString &prefix);
