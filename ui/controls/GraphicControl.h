#pragma once

#include <QAccessible>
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
    /// Fired by a click: a left press here and its release inside the rectangle, before
    /// onMouseUp. The second press of a double click starts no click. May be empty.
    Handler onClick;

    virtual void paint(QPainter &painter) const = 0;

    /// What a screen reader is told of the control. A control without a role stays hidden
    /// from it (a word painted on a button that is described already, say).
    struct Accessible
    {
        QAccessible::Role role = QAccessible::NoRole;
        /// Empty: a label is named by its text.
        QString name;
        QString description;
        /// Run by the accessibility press action; empty: the control offers none.
        Handler press;
    };
    const Accessible &accessible() const { return m_accessible; }
    void setAccessible(Accessible accessible) { m_accessible = std::move(accessible); }
    /// The text a screen reader reads as the control's value; labels give their text.
    virtual QString accessibleValue() const { return {}; }
    /// Moves or resizes the control, for a layout that holds a face of other measures; repaints
    /// what changed, old and new rectangles both.
    void setBounds(const QRect &bounds);

protected:
    void invalidate() const;
    /// The surface that paints the control; null until it is added to one.
    class ControlSurface *surface() const { return m_surface; }

private:
    friend class ControlSurface;
    QString m_name;
    QRect m_bounds;
    QString m_hint;
    Accessible m_accessible;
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

    void paint(QPainter &painter) const override;

private:
    QColor m_pen;
};

/// An etched rule along the top of its rectangle: a line in the shadow colour above a line in
/// the highlight colour.
class Bevel final : public GraphicControl
{
public:
    Bevel(QString name, const QRect &bounds, const QColor &shadow, const QColor &highlight)
        : GraphicControl(std::move(name), bounds), m_shadow(shadow), m_highlight(highlight)
    {}

    void paint(QPainter &painter) const override;

private:
    QColor m_shadow;
    QColor m_highlight;
};

/// A transparent text label that sizes itself to its text. A right-aligned label keeps its
/// right edge and grows to the left. Given a widest width, a longer text is shown shortened at
/// its end with an ellipsis; text() and the value read to a screen reader stay whole.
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
    /// The font the letters are drawn in: for bold in a bitmap face, its regular letters, drawn
    /// twice a pixel apart.
    QFont drawnFont() const { return m_drawn; }
    /// 0: no limit.
    void setMaximumWidth(int pixels);
    /// The text as painted: whole, or shortened to the widest width.
    QString shownText() const;

    void paint(QPainter &painter) const override;
    QString accessibleValue() const override { return m_text; }

private:
    void autoSize();

    QString m_text;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment;
    int m_maximumWidth = 0;
    bool m_overstruck; // bold drawn as the regular letters twice
    QFont m_drawn;     // the font the letters are drawn in
};
