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

QFont SansSerifFont(int pixels, bool bold)
{
    return pixelFont(SansSerif, pixels, bold);
}

QFont MonospaceFont(int pixels, bool bold)
{
    return pixelFont(Monospace, pixels, bold);
}

QFont SansSerifPointFont(int points)
{
    QFont font;
    font.setFamilies(SansSerif);
    font.setPointSize(points);
    return font;
}
