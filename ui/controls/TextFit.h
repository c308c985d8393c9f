#pragma once

#include <QFontMetrics>
#include <QString>

// How a line is fitted into the width it has.

/// `text` whole if it is no wider than `width`; otherwise its longest run of whole words that
/// fits with an ellipsis ("…") after it, or as many letters as fit when not one word does.
QString elidedAtWord(const QFontMetrics &metrics, const QString &text, int width);

/// How far the letters of `text`, drawn from x = 0, reach to the right: the pixel columns that
/// its ink may cover. A line may end in a letter whose advance stands a pixel past its ink, or
/// whose ink stands past its advance; what is drawn decides whether it fits.
int drawnWidth(const QFontMetrics &metrics, const QString &text);

/// `text` whole if its drawn width is no more than `width`; otherwise its longest run of whole
/// words whose drawn width, with an ellipsis ("…") after it, is. The one rule for both: a line
/// that counts as fitting is never cut.
QString fittedAtWord(const QFontMetrics &metrics, const QString &text, int width);
