#include "StampWidth.h"

#include "ClockTexts.h"
#include "ReadingOrder.h"
#include "TextFit.h"

#include <QFontMetricsF>
#include <QSet>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// `text` with every digit written as `digit`.
QString withDigits(QString text, QChar digit)
{
    for (QChar &c : text) {
        if (isDigit(c))
            c = digit;
    }
    return text;
}

/// The digit of the widest advance: written in every place of a number, it makes the number as
/// wide as any can be, whatever the face's digits.
QChar widestDigit(const QFontMetricsF &metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    return widest;
}

/// A date whose text, written with `digit`, is the widest of the year: a year holds every month
/// with every weekday, and days and months of one digit and of two.
QDate widestDate(const QFontMetricsF &metrics, const ClockTexts &texts, QChar digit)
{
    // Written with one digit, the 366 days give only a few shapes.
    QSet<QString> measured;
    QDate widest;
    qreal widestAdvance = -1;
    for (QDate day(2028, 1, 1); day.year() == 2028; day = day.addDays(1)) {
        const QString shape = withDigits(texts.dateText(day), digit);
        if (measured.contains(shape))
            continue;
        measured.insert(shape);
        const qreal advance = metrics.horizontalAdvance(shownLeftToRight(shape));
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = day;
        }
    }
    return widest;
}

} // namespace

int widestStampWidth(const QFontMetrics &metrics, const ClockTexts &texts, const QString &prefix)
{
    const QFontMetricsF exact(metrics);
    const QChar digit = widestDigit(exact);
    const QDate date = widestDate(exact, texts, digit);
    int widest = 0;
    // Each hour of the day: both designators, hours of one digit and of two.
    QSet<QString> measured;
    for (int hour = 0; hour < 24; ++hour) {
        QString line =
            shownLeftToRight(prefix + withDigits(texts.stamp(date, QTime(hour, 0)), digit));
        if (measured.contains(line))
            continue;
        measured.insert(line);
        // The last digit may be the line's last letter, whose ink counts rather than its advance:
        // each digit in its place.
        qsizetype last = line.size() - 1;
        while (last >= 0 && !isDigit(line.at(last)))
            --last;
        for (char16_t d = u'0'; d <= u'9'; ++d) {
            if (last >= 0)
                line[last] = QChar(d);
            widest = qMax(widest, drawnWidth(metrics, line));
            if (last < 0)
                break;
        }
    }
    return widest;
}
