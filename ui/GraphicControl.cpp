#include "GraphicControl.h"

#include "ControlSurface.h"
#include "Fonts.h"
#include "NamedColours.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

void GraphicControl::setBounds(const QRect &bounds)
{
    if (bounds == m_bounds)
        return;
    invalidate();
    m_bounds = bounds;
    invalidate();
}

void GraphicControl::invalidate() const
{
    if (m_surface)
        m_surface->update(m_bounds);
}

void EllipseShape::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_pen, 3));
    painter.setBrush(NamedColour::Grey);
    // Pixel edges lie half a pixel off the centres: the ellipse runs through the centres of the
    // pixels 1 in from the rectangle, with the pen centred on that line.
    const QRectF inner = QRectF(bounds()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawEllipse(inner);
    painter.restore();
}

void Bevel::paint(QPainter &painter) const
{
    const QRect area = bounds();
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), m_shadow);
    painter.fillRect(QRect(area.left(), area.top() + 1, area.width(), 1), m_highlight);
}

namespace {

/// The pixels a sample of `font` lights, drawn as the screen draws it.
int inkOf(const QFont &font)
{
    const QString sample = QStringLiteral("Stopwatch");
    const QFontMetrics metrics(font);
    const qreal scale = qApp->devicePixelRatio();
    QImage image((QSizeF(metrics.horizontalAdvance(sample) + 4, metrics.height()) * scale).toSize(),
                 QImage::Format_Grayscale8);
    image.setDevicePixelRatio(scale);
    image.fill(0);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(2, metrics.ascent()), sample);
    painter.end();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            lit += row[x] > 127 ? 1 : 0;
    }
    return lit;
}

/// Whether bold asked of the face comes out as its regular letters: a bitmap face that the
/// system's font engine does not embolden (Wine's, at some sizes, where Windows does).
bool boldNotDrawn(const QFont &font)
{
    if (!font.bold() || QFontDatabase::isSmoothlyScalable(QFontInfo(font).family()))
        return false;
    QFont regular = font;
    regular.setBold(false);
    // Emboldened strokes are a pixel wider: far more ink than the few pixels that a scaled
    // face's wider spacing may light.
    return inkOf(font) * 5 < inkOf(regular) * 6;
}

} // namespace

TextLabel::TextLabel(QString name, const QRect &bounds, QString text, const QFont &font,
                     const QColor &color, Qt::Alignment alignment)
    : GraphicControl(std::move(name), bounds), m_text(std::move(text)), m_font(font),
      m_color(color), m_alignment(alignment), m_overstruck(boldNotDrawn(font))
{
    autoSize();
}

void TextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
    autoSize();
}

void TextLabel::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    invalidate();
}

void TextLabel::setMaximumWidth(int pixels)
{
    m_maximumWidth = pixels;
    invalidate();
    autoSize();
}

QString TextLabel::shownText() const
{
    if (m_maximumWidth <= 0)
        return m_text;
    return elidedAtWord(QFontMetrics(m_font), m_text, m_maximumWidth);
}

void TextLabel::autoSize()
{
    const QFontMetrics metrics(m_font);
    const QSize size(metrics.horizontalAdvance(shownText()) + (m_overstruck ? 1 : 0),
                     metrics.height());
    QRect sized(bounds().topLeft(), size);
    if (m_alignment & Qt::AlignRight)
        sized.moveRight(bounds().right());
    setBounds(sized);
}

void TextLabel::paint(QPainter &painter) const
{
    painter.save();
    painter.setFont(m_font);
    painter.setPen(m_color);
    const int flags = int(m_alignment | Qt::AlignTop) | Qt::TextSingleLine;
    // Bold as Windows draws a bitmap face bold: the letters once more, a pixel to the right.
    const int overstrike = m_overstruck ? 1 : 0;
    painter.drawText(bounds().adjusted(0, 0, -overstrike, 0), flags, shownText());
    if (m_overstruck)
        painter.drawText(bounds().adjusted(1, 0, 0, 0), flags, shownText());
    painter.restore();
}
