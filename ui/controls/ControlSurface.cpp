#include "ControlSurface.h"

#include "ErrorBox.h"
#include "SurfaceAccessibility.h"
#include "TextAccessibility.h"

#include <QChildEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

ControlSurface::ControlSurface(QWidget *parent) : QWidget(parent)
{
    installSurfaceAccessibility();
    installTextAccessibility(); // for the fields and labels of the windows over this one too
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ControlSurface::adopt(std::unique_ptr<GraphicControl> control)
{
    control->m_surface = this;
    control->invalidate();
    m_controls.push_back(std::move(control));
}

GraphicControl *ControlSurface::controlAt(const QPoint &position) const
{
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        if ((*it)->bounds().contains(position))
            return it->get();
    }
    return nullptr;
}

void ControlSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    for (const auto &control : m_controls) {
        if (event->region().intersects(control->bounds().adjusted(-1, -1, 1, 1)))
            control->paint(painter);
    }
}

void ControlSurface::press(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_held) {
        m_held = true;
        m_holder = controlAt(event->position().toPoint());
    }
}

void ControlSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_held)
        m_clicking = true;
    press(event);
}

void ControlSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt reports the second press of a double click this way; it is a press like any other.
    press(event);
}

void ControlSurface::mouseMoveEvent(QMouseEvent *event)
{
    moveTo(event->position().toPoint());
}

void ControlSurface::moveTo(const QPoint &position)
{
    GraphicControl *target = m_held ? m_holder : controlAt(position);
    fire(moveHandlerOf(target));
}

void ControlSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    const QPoint position = event->position().toPoint();
    GraphicControl *target = m_held ? m_holder : controlAt(position);
    bool clicked = false;
    if (button == Qt::LeftButton) {
        clicked = m_clicking && target && target->bounds().contains(position);
        m_clicking = false;
        m_held = false;
        m_holder = nullptr;
    }
    if (clicked)
        fire(target->onClick);
    if (target)
        fire(target->onMouseUp);
}

bool ControlSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ChildPolished) {
        // Qt hands a mouse event that a child ignores up to its parent, where it would be
        // routed by position: the release of a press on the check box would click Start.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            child->setAttribute(Qt::WA_NoMousePropagation);
            child->installEventFilter(this);
        }
    }
    if (event->type() == QEvent::Enter) {
        // On Windows the move that brings the pointer in comes as the enter alone: Qt keeps
        // that first move back. It is a move over what lies under the pointer like any other.
        moveTo(static_cast<QEnterEvent *>(event)->position().toPoint());
    }
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const GraphicControl *control = controlAt(help->pos());
        if (control && !control->hint().isEmpty())
            QToolTip::showText(help->globalPos(), control->hint(), this, control->bounds());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

bool ControlSurface::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends every button's moves and release to the child that saw the press. Only the left
    // button holds the mouse, so with the others the pointer off the child is over the surface.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::LeftButton || (mouse->buttons() & Qt::LeftButton) ||
        (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton))
        return false;
    const QPointF at = static_cast<QWidget *>(watched)->mapTo(this, mouse->position());
    if (childAt(at.toPoint()))
        return false;
    QMouseEvent own(type, at, mapToGlobal(at), mouse->button(), mouse->buttons(),
                    mouse->modifiers());
    if (type == QEvent::MouseMove)
        mouseMoveEvent(&own);
    else
        mouseReleaseEvent(&own);
    return false;
}

const GraphicControl::Handler &ControlSurface::moveHandlerOf(GraphicControl *control) const
{
    return control ? control->onMouseMove : onMouseMove;
}

void ControlSurface::fire(const GraphicControl::Handler &handler)
{
    if (handler)
        guarded(handler);
}
