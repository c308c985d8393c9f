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
    // The cut is measured by advance; narrowed until its ink fits too.
    for (int room = width; room > 0;) {
        const QString cut = elidedAtWord(metrics, text, room);
        const int over = drawnWidth(metrics, cut) - width;
        if (over <= 0 && cut != text)
            return cut;
        room -= qMax(1, over);
    }
    return QString(QChar(0x2026));
}
