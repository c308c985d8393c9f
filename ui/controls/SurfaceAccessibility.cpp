/*
 * Turns controls that are only painted, and so have no widget of their own, into objects a screen
 * reader can visit and press. Qt reaches surfaceFactory() on the first query for a surface and
 * gets a ControlSurfaceAccessible, which lists the controls with a role ahead of the child
 * widgets. Its interfaceFor() makes a GraphicControlAccessible the first time a control is asked
 * for and hands out the same one after that, to child queries and to tellTextChanged() alike.
 * Controls are held by plain pointer, so they have to live as long as their surface.
 */
#include "SurfaceAccessibility.h"

#include "ControlSurface.h"
#include "ErrorBox.h"
#include "TextAnswers.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>

#include <vector>

namespace {

/// One painted control as a screen reader sees it. A label offers its text as a label's
/// would, to be read on demand: nothing is announced when it changes.
class GraphicControlAccessible final : public ReadOnlyTextAnswers<QAccessibleInterface>,
                                       public QAccessibleActionInterface
{
public:
    GraphicControlAccessible(ControlSurface *surface, GraphicControl *control)
        : m_surface(surface), m_control(control)
    {}

    // The guarded pointer goes null once the surface is destroyed. This test has to come before
    // each use of m_control, which gives no such sign.
    bool isValid() const override { return !m_surface.isNull(); }
    // With no object to be found by, this interface is known to Qt only by the id under which
    // interfaceFor() registers it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_surface ? m_surface->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_surface.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            // A label without a name of its own is named by its text.
            if (m_control->accessible().name.isEmpty())
                return m_control->accessibleValue();
            return m_control->accessible().name;
        case QAccessible::Description:
            return m_control->accessible().description;
        case QAccessible::Value:
            return m_control->accessibleValue();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Bounds are in surface coordinates and a reader wants the screen's: a control at (10, 20)
        // on a surface at (100, 200) is reported at (110, 220).
        const QRect bounds = m_control->bounds();
        return {m_surface->mapToGlobal(bounds.topLeft()), bounds.size()};
    }
    QAccessible::Role role() const override
    {
        return isValid() ? m_control->accessible().role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !m_surface->isVisible();
        state.disabled = isValid() && !m_surface->isEnabled();
        state.readOnly = label() != nullptr;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Cast first to the interface asked for: each base sits at its own address, and the caller
        // reads the bare pointer as that type.
        if (type == QAccessible::ActionInterface && isValid() && m_control->accessible().press)
            return static_cast<QAccessibleActionInterface *>(this);
        if (type == QAccessible::TextInterface && label())
            return static_cast<QAccessibleTextInterface *>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        if (isValid() && m_control->accessible().press)
            return {pressAction()};
        return {};
    }
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !isValid() || !m_control->accessible().press)
            return;
        // A modal dialog or message box keeps the windows beneath it from input; a press
        // from a screen reader is input too.
        const QWidget *modal = QApplication::activeModalWidget();
        // A surface inside the modal window itself can still be pressed.
        if (modal && modal != m_surface->window())
            return;
        guarded(m_control->accessible().press);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Text, read only.
    QRect characterRect(int offset) const override
    {
        const TextLabel *shown = label();
        if (!shown || offset < 0 || offset >= characterCount())
            return {};
        const QFontMetrics metrics(shown->font());
        const QString text = shown->text();
        const QRect bounds = rect();
        // The place is the width of the text before the offset: at 7 pixels a letter, offset 3 of
        // a label at 100 starts at 121 and is 7 wide.
        return {bounds.left() + metrics.horizontalAdvance(text.left(offset)), bounds.top(),
                metrics.horizontalAdvance(text.at(offset)), bounds.height()};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }

protected:
    QString shownText() const override
    {
        const TextLabel *shown = label();
        return shown ? shown->text() : QString();
    }

private:
    const TextLabel *label() const
    {
        // Null for a control that is no label, which leaves shownText() empty, characterCount() 0
        // and the text interface withheld.
        return isValid() ? dynamic_cast<const TextLabel *>(m_control) : nullptr;
    }
    QPointer<ControlSurface> m_surface;
    GraphicControl *m_control;
};

/// A surface: its graphic controls with a role first, in creation order, then its child
/// widgets as Qt describes them.
class ControlSurfaceAccessible final : public QAccessibleWidget
{
public:
    explicit ControlSurfaceAccessible(ControlSurface *surface)
        : QAccessibleWidget(surface, QAccessible::Client)
    {}
    ~ControlSurfaceAccessible() override
    {
        // The child interfaces have no object whose end would make Qt drop them, so they are
        // released here by id.
        for (const auto &entry : m_children)
            QAccessible::deleteAccessibleInterface(entry.id);
    }

    int childCount() const override
    {
        return int(exposed().size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        const std::vector<GraphicControl *> controls = exposed();
        if (index < 0)
            return nullptr;
        // Indices run through the controls and then the widgets: with three controls, index 4 is
        // child widget 1.
        if (index < int(controls.size()))
            return interfaceFor(controls[std::size_t(index)]);
        return QAccessibleWidget::child(index - int(controls.size()));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const std::vector<GraphicControl *> controls = exposed();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (interfaceFor(controls[i]) == child)
                return int(i);
        }
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        // -1 must stay -1: shifted by three controls it would become 2, the index of a control.
        return widgetIndex < 0 ? -1 : widgetIndex + int(controls.size());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Child widgets lie over whatever the surface paints, so they are asked first. The
        // controls below are tried backwards, so where two overlap the later one answers.
        if (QAccessibleInterface *widgetChild = QAccessibleWidget::childAt(x, y))
            return widgetChild;
        const std::vector<GraphicControl *> controls = exposed();
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            QAccessibleInterface *control = interfaceFor(*it);
            if (control->rect().contains(x, y))
                return control;
        }
        return nullptr;
    }

    /// One interface per control for the life of the surface, as the accessibility cache wants.
    QAccessibleInterface *interfaceFor(GraphicControl *control) const
    {
        for (const Child &entry : m_children) {
            if (entry.control == control)
                return QAccessible::accessibleInterface(entry.id);
        }
        auto *created = new GraphicControlAccessible(surface(), control);
        // Registering hands the object to Qt, and only its id is kept. Looking it up again yields
        // the same pointer, on which the comparison in indexOfChild() relies.
        m_children.push_back({control, QAccessible::registerAccessibleInterface(created)});
        return created;
    }

private:
    struct Child
    {
        GraphicControl *control;
        QAccessible::Id id;
    };

    ControlSurface *surface() const { return static_cast<ControlSurface *>(widget()); }

    std::vector<GraphicControl *> exposed() const
    {
        // Gathered anew on each call, so a role that changes shows at once. childCount(), child()
        // and indexOfChild() must all count from this list to agree.
        std::vector<GraphicControl *> controls;
        for (int i = 0; i < surface()->controlCount(); ++i) {
            GraphicControl *control = surface()->control(i);
            if (control->accessible().role != QAccessible::NoRole)
                controls.push_back(control);
        }
        return controls;
    }

    mutable std::vector<Child> m_children;
};

QAccessibleInterface *surfaceFactory(const QString &className, QObject *object)
{
    // Qt tries the class names up the inheritance chain, so a class derived from ControlSurface is
    // served as well. Null leaves the object to the next factory.
    if (className == QLatin1String("ControlSurface") && object && object->isWidgetType())
        return new ControlSurfaceAccessible(static_cast<ControlSurface *>(object));
    return nullptr;
}

} // namespace

void tellTextChanged(ControlSurface &surface, GraphicControl &control, const QString &before)
{
    if (!QAccessible::isActive() || control.accessible().role == QAccessible::NoRole)
        return;
    auto *owner =
        dynamic_cast<ControlSurfaceAccessible *>(QAccessible::queryAccessibleInterface(&surface));
    if (!owner)
        return;
    // The whole text counts as replaced from position 0: "Off" to "On" is told as three letters
    // out and two in. The control must hold its new text already, as it is read here.
    QAccessibleTextUpdateEvent changed(owner->interfaceFor(&control), 0, before,
                                       control.accessibleValue());
    QAccessible::updateAccessibility(&changed);
}

void installSurfaceAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&surfaceFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
