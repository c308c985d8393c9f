#include "TextFit.h"

#include <QChar>

QString elidedAtWord(const QFontMetrics &metrics, const QString &text, int width)
{
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    if (cut == text)
        return text;
    qsizetype kept = 0;
    while (kept < cut.size() && kept < text.size() && cut.at(kept) == text.at(kept))
        ++kept;
    // A word cut in two may read as another word; the ellipsis says that more follows.
    if (kept < text.size() && !text.at(kept).isSpace()) {
        const qsizetype space = text.left(kept).lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            kept = space;
    }
    while (kept > 0 && text.at(kept - 1).isSpace())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

int drawnWidth(const QFontMetrics &metrics, const QString &text)
{
    // Blanks at the end draw nothing, but the box of the letters counts them.
    qsizetype inked = text.size();
    while (inked > 0 && text.at(inked - 1).isSpace())
        --inked;
    if (inked == 0)
        return 0;
    return qMax(0, metrics.boundingRect(text.left(inked)).right() + 1);
}

QString fittedAtWord(const QFontMetrics &metrics, const QString &text, int width)
{
    if (drawnWidth(metrics, text) <= width)
        return text;
    // Each cut measured by its ink: Qt's eliding goes by advance, which the ellipsis's ink may
    // fall short of (Windows' bitmap face), and would then give up a word that fits.
    const QString ellipsis(QChar(0x2026));
    const auto cutAt = [&](qsizetype end) {
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        return end > 0 ? text.left(end) + ellipsis : QString();
    };
    for (qsizetype blank = text.lastIndexOf(QLatin1Char(' ')); blank > 0;
         blank = text.lastIndexOf(QLatin1Char(' '), blank - 1)) {
        const QString cut = cutAt(blank);
        if (!cut.isEmpty() && drawnWidth(metrics, cut) <= width)
            return cut;
    }
    // Not one word fits: as many of the first word's letters as do.
    const qsizetype firstBlank = text.indexOf(QLatin1Char(' '));
    for (qsizetype end = firstBlank > 0 ? firstBlank - 1 : text.size() - 1; end > 0; --end) {
        const QString cut = cutAt(end);
        if (!cut.isEmpty() && drawnWidth(metrics, cut) <= width)
            return cut;
    }
    return ellipsis;
}
