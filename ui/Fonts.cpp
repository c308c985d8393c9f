/*
 * Builds fonts from ordered family lists, in which a missing family gives way to the next, and
 * shortens text to a width at a word boundary.
 */
#include "Fonts.h"

#include <QStringList>

namespace {

const QStringList SansSerif{QStringLiteral("MS Sans Serif"), QStringLiteral("Carlito")};
const QStringList Monospace{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")};

QFont pixelFont(const QStringList &families, int pixels, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QFont sansSerifFont(int pixels, bool bold)
{
    return pixelFont(SansSerif, pixels, bold);
}

QFont monospaceFont(int pixels, bool bold)
{
    return pixelFont(Monospace, pixels, bold);
}

QString elidedAtWord(const QFontMetrics &metrics, const QString &text, int width)
{
    // Comes back unchanged when the text fits.
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    if (cut == text)
        return text;
    qsizetype kept = 0;
    while (kept < cut.size() && kept < text.size() && cut.at(kept) == text.at(kept))
        ++kept;
    // A word cut in two may read as another word; the ellipsis says that more follows.
    if (kept < text.size() && !text.at(kept).isSpace()) {
        // For "Stopwatch log file" cut to "Stopwatch lo…", kept is 12 and the last blank is at 9,
        // so "Stopwatch…" results. A first word that is itself too long has no blank before the
        // cut and stays cut inside.
        const qsizetype space = text.left(kept).lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            kept = space;
    }
    while (kept > 0 && text.at(kept - 1).isSpace())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

QFont sansSerifPointFont(int points)
{
    QFont font;
    font.setFamilies(SansSerif);
    font.setPointSize(points);
    return font;
}
