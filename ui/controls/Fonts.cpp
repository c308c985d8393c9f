/*
 * Makes the fonts for the controls, in pixel or point sizes. The font functions take their family
 * list from a function-local static that chosenFaces fills on the first call. The font database is
 * thus not queried during static initialisation, before the application object it needs exists,
 * and a face installed later goes unnoticed until a restart.
 */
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
    static const QStringList faces = chosenFaces(SansSerif);
    return faces;
}

const QStringList &installedMonospace()
{
    static const QStringList faces = chosenFaces(Monospace);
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

QStringList chosenFaces(const QStringList &faces)
{
    // Asks about these faces alone: the list of every family would read them all.
    for (const QString &face : faces) {
        // A family the database doesn't know has no styles. With Carlito installed but not MS Sans
        // Serif, the result is Carlito alone.
        if (!QFontDatabase::styles(face).isEmpty())
            return {face};
    }
    return faces;
}

QFont sansSerifFont(int pixels, bool bold)
{
    return pixelFont(installedSansSerif(), pixels, bold);
}

QFont monospaceFont(int pixels, bool bold)
{
    return pixelFont(installedMonospace(), pixels, bold);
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
