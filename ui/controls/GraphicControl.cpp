#include "GraphicControl.h"

#include "ControlSurface.h"
#include "Fonts.h"
#include "NamedColours.h"
#include "SurfaceAccessibility.h"
#include "TextFit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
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

QFont regularOf(QFont font)
{
    font.setBold(false);
    return font;
}

/// Whether bold is drawn as Windows draws it in a bitmap face: the regular letters twice, a
/// pixel apart. Where a font engine has a bold of its own for such a face (Wine's), it is
/// letters of another size.
bool overstruckBold(const QFont &font)
{
    // The face is looked up in its regular weight, the one such a face has: a bold that no face
    // of the font has has Qt read every installed family before it settles for another weight.
    return font.bold() && !QFontDatabase::isSmoothlyScalable(QFontInfo(regularOf(font)).family());
}

} // namespace

TextLabel::TextLabel(QString name, const QRect &bounds, QString text, const QFont &font,
                     const QColor &color, Qt::Alignment alignment)
    : GraphicControl(std::move(name), bounds), m_text(std::move(text)), m_font(font),
      m_color(color), m_alignment(alignment), m_overstruck(overstruckBold(font)),
      m_drawn(m_overstruck ? regularOf(font) : font)
{
    autoSize();
}

void TextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    const QString before = m_text;
    m_text = text;
    invalidate();
    autoSize();
    if (surface())
        tellTextChanged(*surface(), *this, before);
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
    return elidedAtWord(QFontMetrics(m_drawn), m_text, m_maximumWidth);
}

void TextLabel::autoSize()
{
    const QFontMetrics metrics(m_drawn);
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
    painter.setFont(m_drawn);
    painter.setPen(m_color);
    const int flags = int(m_alignment | Qt::AlignTop) | Qt::TextSingleLine;
    // Bold as Windows draws a bitmap face bold: the letters once more, a pixel to the right.
    const int overstrike = m_overstruck ? 1 : 0;
    painter.drawText(bounds().adjusted(0, 0, -overstrike, 0), flags, shownText());
    if (m_overstruck)
        painter.drawText(bounds().adjusted(1, 0, 0, 0), flags, shownText());
    painter.restore();
}
