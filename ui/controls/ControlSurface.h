#pragma once

#include "GraphicControl.h"

#include <QWidget>

#include <memory>
#include <vector>

/// The client area of a window that paints its graphic controls and routes the mouse to them.
///
/// Routing: an event goes to the last-created control whose whole rectangle holds the pointer,
/// else to the surface itself. A left press makes its receiver hold the mouse until the left
/// button is released: every move and release goes to it, wherever the pointer is. Right and
/// middle hold nothing. Every release of the left, right or middle button fires once. A left
/// release inside the holder's rectangle also clicks it, unless the press was a double click's.
/// The pointer's entering counts as a move to where it entered.
/// Over a child widget (a check box, a push button) events are the child's: what it ignores
/// does not come up to the surface, so a left press there holds nothing of the surface.
class ControlSurface final : public QWidget
{
    Q_OBJECT

public:
    explicit ControlSurface(QWidget *parent = nullptr);

    /// Takes the control; controls are painted and hit in the order they were added.
    template <typename Control> Control *add(std::unique_ptr<Control> control)
    {
        Control *raw = control.get();
        adopt(std::move(control));
        return raw;
    }

    int controlCount() const { return int(m_controls.size()); }
    /// The controls in creation order.
    GraphicControl *control(int index) const { return m_controls.at(std::size_t(index)).get(); }

    /// The control that a mouse event at `position` reaches, or nullptr for the surface.
    GraphicControl *controlAt(const QPoint &position) const;

    /// Fired by pointer moves routed to the bare background.
    GraphicControl::Handler onMouseMove;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GraphicControl;
    void adopt(std::unique_ptr<GraphicControl> control);
    void press(QMouseEvent *event);
    void moveTo(const QPoint &position);
    static void fire(const GraphicControl::Handler &handler);
    const GraphicControl::Handler &moveHandlerOf(GraphicControl *control) const;

    std::vector<std::unique_ptr<GraphicControl>> m_controls;
    bool m_held = false;
    GraphicControl *m_holder = nullptr; // nullptr while held: the surface itself
    bool m_clicking = false;            // a single left press awaits its release
};
