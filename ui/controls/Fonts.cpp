#include "Fonts.h"

#include "TextSize.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

const QStringList SansSerif{QStringLiteral("MS Sans Serif"), QStringLiteral("Carlito")};
const QStringList Monospace{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")};

// Asked once: each font made from a list starts with its first face.
const QStringList &installedSansSerif()
{
    static const QStringList faces = installedFaces(SansSerif);
    return faces;
}

const QStringList &installedMonospace()
{
    static const QStringList faces = installedFaces(Monospace);
    return faces;
}

QFont pixelFont(const QStringList &families, int pixels, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QStringList installedFaces(const QStringList &faces)
{
    // Asks about these faces alone: the list of every family would read them all.
    QStringList found;
    for (const QString &face : faces) {
        if (!QFontDatabase::styles(face).isEmpty())
            found.append(face);
    }
    return found.isEmpty() ? faces : found;
}

QFont sansSerifFont(int pixels, bool bold)
{
    return pixelFont(installedSansSerif(), pixels, bold);
}

QFont monospaceFont(int pixels, bool bold)
{
    return pixelFont(installedMonospace(), pixels, bold);
}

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

QFont textFont()
{
    const TextSize size = windowTextSize();
    return size.points > 0 ? sansSerifPointFont(size.points) : sansSerifFont(size.pixels);
}

QFont sansSerifPointFont(int points)
{
    QFont font;
    font.setFamilies(installedSansSerif());
    font.setPointSize(points);
    return font;
}
