#pragma once

#include <QFontMetrics>
#include <QString>

class ClockTexts;

/// How far the letters of `text`, drawn from x = 0, reach to the right: the pixel columns that
/// its ink may cover. A line may end in a letter whose advance stands a pixel past its ink, or
/// whose ink stands past its advance; what is drawn decides whether it fits.
int drawnWidth(const QFontMetrics &metrics, const QString &text);

/// `text` whole if its drawn width is no more than `width`; otherwise its longest run of whole
/// words whose drawn width, with an ellipsis ("…") after it, is. The one rule for both: a line
/// that counts as fitting is never cut.
QString fittedAtWord(const QFontMetrics &metrics, const QString &text, int width);

/// The widest that `prefix` and a stamp of `texts` can be drawn, on any day of the year and at
/// any time of day: every month and weekday name, one- and two-digit days, months and hours, both
/// designators, the widest digit in every place.
int widestStampWidth(const QFontMetrics &metrics, const ClockTexts &texts, const QString &prefix);
