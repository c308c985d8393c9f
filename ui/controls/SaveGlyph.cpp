#include "SaveGlyph.h"

#include <QBitmap>
#include <QIcon>
#include <QPixmap>

namespace {

/// A glyph is drawn on a background colour, the colour of its bottom-left pixel, which the
/// button shows through.
QPixmap loadGlyph(const QString &path)
{
    QPixmap glyph(path);
    if (glyph.isNull())
        return glyph;
    const QColor background = glyph.toImage().pixelColor(0, glyph.height() - 1);
    // MaskInColor: the pixels of that colour become the transparent ones.
    glyph.setMask(glyph.createMaskFromColor(background, Qt::MaskInColor));
    return glyph;
}

} // namespace

const QIcon &saveGlyph()
{
    // Never destroyed: pixmaps must not outlive the application object.
    static const QIcon *const glyph = [] {
        auto *icon = new QIcon;
        icon->addPixmap(loadGlyph(QStringLiteral(":/glyphs/save-glyph.xpm")), QIcon::Normal);
        icon->addPixmap(loadGlyph(QStringLiteral(":/glyphs/save-glyph-disabled.xpm")),
                        QIcon::Disabled);
        return icon;
    }();
    return *glyph;
}
