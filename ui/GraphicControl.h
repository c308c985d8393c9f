#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

/// A control without a window of its own, painted and fed the mouse by its ControlSurface.
class GraphicControl
{
public:
    using Handler = std::function<void()>;

    GraphicControl(QString name, const QRect &bounds) : m_name(std::move(name)), m_bounds(bounds) {}
    virtual ~GraphicControl() = default;
    Q_DISABLE_COPY_MOVE(GraphicControl)

    const QString &name() const { return m_name; }
    QRect bounds() const { return m_bounds; }
    QString hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }

    /// Fired by the release of a mouse button routed here; may be empty.
    Handler onMouseUp;
    /// Fired by a pointer move routed here; may be empty.
    Handler onMouseMove;

    virtual void paint(QPainter &painter) const = 0;

protected:
    /// Repaints what changed, old and new rectangles both.
    void setBounds(const QRect &bounds);
    void invalidate() const;

private:
    friend class ControlSurface;
    QString m_name;
    QRect m_bounds;
    QString m_hint;
    class ControlSurface *m_surface = nullptr;
};

/// An ellipse inscribed 1 pixel inside its rectangle, filled grey, with a 3-pixel outline
/// centred on its edge.
class EllipseShape final : public GraphicControl
{
public:
    EllipseShape(QString name, const QRect &bounds, const QColor &pen)
        : GraphicControl(std::move(name), bounds), m_pen(pen)
    {}

    QColor penColor() const { return m_pen; }
    void paint(QPainter &painter) const override;

private:
    QColor m_pen;
};

/// A transparent text label that sizes itself to its text. A right-aligned label keeps its
/// right edge and grows to the left.
class TextLabel final : public GraphicControl
{
public:
    TextLabel(QString name, const QRect &bounds, QString text, const QFont &font,
              const QColor &color, Qt::Alignment alignment = Qt::AlignLeft);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QFont font() const { return m_font; }

    void paint(QPainter &painter) const override;

private:
    void autoSize();

    QString m_text;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment;
};
