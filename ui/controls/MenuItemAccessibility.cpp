/*
 * Answers Qt's accessibility queries for actions that sit in a menu or menu bar. Once the factory
 * is installed, Qt hands it an object and gets back an interface tied to the action and the widget
 * that holds it, or null for objects it doesn't serve. The interface keeps no copy of caption,
 * state or position: it reads them from the action and its holder at each call. Key bindings are
 * put together by menuItemKeyBinding, which the interface shares with outside callers.
 */
#include "MenuItemAccessibility.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>

namespace {

/// The letter after a single &, or nothing.
QString mnemonicOf(const QString &caption)
{
    // Stops one short of the end, since an & in last place has no letter after it.
    for (qsizetype at = 0; at + 1 < caption.size(); ++at) {
        if (caption.at(at) != u'&')
            continue;
        if (caption.at(at + 1) != u'&')
            return caption.mid(at + 1, 1).toLower();
        // Skips the second half of a doubled &, which stands for a plain ampersand: "A && &B"
        // gives "b", not "&".
        ++at;
    }
    return {};
}

QString withoutAmpersands(const QString &caption)
{
    QString plain;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        // Drops an & and takes the character after it as it is, so "E&xit" becomes "Exit" and "A
        // && B" becomes "A & B". An & at the very end stays.
        if (caption.at(at) == u'&' && at + 1 < caption.size())
            ++at;
        plain += caption.at(at);
    }
    return plain;
}

/// A key as GTK's accelerators name it: the X key name.
QString gtkKeyName(Qt::Key key)
{
    // X key names tell "s" from "S"; the letter is given in lower case and Shift is written as a
    // modifier instead.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    switch (key) {
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Enter:
        return QStringLiteral("KP_Enter");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return QStringLiteral("BackSpace");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Insert:
        return QStringLiteral("Insert");
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_PageUp:
        return QStringLiteral("Page_Up");
    case Qt::Key_PageDown:
        return QStringLiteral("Page_Down");
    default:
        // Digits and function keys are named alike: "1", "F1".
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

/// A menu item or separator as Qt's own interface reads it, but for its key binding.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QWidget *owner, QAction *action) : m_owner(owner), m_action(action) {}

    bool isValid() const override { return m_action && m_owner; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        if (!m_owner)
            return nullptr;
        // A menu that pops up has a window of its own. A menu bar is usually drawn inside its
        // parent's, so the search goes on to the nearest native parent.
        if (QWindow *own = m_owner->windowHandle())
            return own;
        const QWidget *native = m_owner->nativeParentWidget();
        return native ? native->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner.data());
    }
    QAccessibleInterface *child(int index) const override
    {
        // An item's one possible child is the submenu it opens.
        if (index == 0 && m_action && m_action->menu())
            return QAccessible::queryAccessibleInterface(m_action->menu());
        return nullptr;
    }
    int childCount() const override { return m_action && m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && m_action && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return withoutAmpersands(m_action->text());
        if (kind == QAccessible::Accelerator) {
            // The shortcut comes first; an item without one gives its mnemonic joined to Alt, so
            // "E&xit" reads Alt+x.
            if (!m_action->shortcut().isEmpty())
                return m_action->shortcut().toString(QKeySequence::NativeText);
            const QString mnemonic = mnemonicOf(m_action->text());
            return mnemonic.isEmpty() ? QString() : QKeySequence(Qt::ALT).toString() + mnemonic;
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QRect at;
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner.data()))
            at = bar->actionGeometry(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(m_owner.data()))
            at = menu->actionGeometry(m_action);
        // actionGeometry is relative to the menu or bar, while accessibility clients expect screen
        // coordinates.
        return m_owner ? at.translated(m_owner->mapToGlobal(QPoint(0, 0))) : QRect();
    }
    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // An item of a closed menu counts as invisible even when its action is set visible.
        if (!m_owner->testAttribute(Qt::WA_WState_Visible) || !m_action->isVisible())
            state.invisible = true;
        if (auto *menu = qobject_cast<QMenu *>(m_owner.data()))
            state.focused = menu->activeAction() == m_action;
        else if (auto *bar = qobject_cast<QMenuBar *>(m_owner.data()))
            state.focused = bar->activeAction() == m_action;
        if (m_owner->style()->styleHint(QStyle::SH_Menu_MouseTracking))
            state.hotTracked = true;
        if (m_action->isSeparator() || !m_action->isEnabled())
            state.disabled = true;
        state.checked = m_action->isChecked();
        state.checkable = m_action->isCheckable();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        // One action per item, chosen by whether it opens a submenu; keyBindingsForAction accepts
        // just the name offered here.
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!isValid() || !m_action->isEnabled())
            return;
        if (name == pressAction()) {
            m_action->trigger();
            return;
        }
        if (name != showMenuAction())
            return;
        // Showing the menu works as a toggle: an open submenu is hidden, and otherwise the item is
        // made the active one of its bar or menu.
        if (m_action->menu() && m_action->menu()->isVisible())
            m_action->menu()->hide();
        else if (auto *bar = qobject_cast<QMenuBar *>(m_owner.data()))
            bar->setActiveAction(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(m_owner.data()))
            menu->setActiveAction(m_action);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (!m_action || !actionNames().contains(name))
            return {};
        const QString binding = menuItemKeyBinding(m_action->text(), m_action->shortcut());
        // With neither mnemonic nor shortcut the binding is bare separators, which would be read
        // as a key, so the list stays empty.
        return binding == QLatin1String(";;") ? QStringList() : QStringList{binding};
    }

private:
    // A screen reader can hold the interface longer than the menu or action lives. These pointers
    // turn null when their object is deleted, and isValid then reports false.
    QPointer<QWidget> m_owner;
    QPointer<QAction> m_action;
};

QAccessibleInterface *menuItemFactory(const QString &, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (!action)
        return nullptr;
    // An action may also belong to toolbars or buttons, which are passed over. In several menus at
    // once, it is described by the first one listed.
    for (QObject *holder : action->associatedObjects()) {
        if (qobject_cast<QMenu *>(holder) || qobject_cast<QMenuBar *>(holder))
            return new MenuItemAccessible(static_cast<QWidget *>(holder), action);
    }
    return nullptr;
}

} // namespace

QString menuItemKeyBinding(const QString &caption, const QKeySequence &shortcut)
{
    QString accelerator;
    if (!shortcut.isEmpty()) {
        // Just the first chord of a sequence is used: Ctrl+K, Ctrl+S gives "<Control>k".
        const QKeyCombination first = shortcut[0];
        const Qt::KeyboardModifiers held = first.keyboardModifiers();
        if (held & Qt::ShiftModifier)
            accelerator += QStringLiteral("<Shift>");
        if (held & Qt::ControlModifier)
            accelerator += QStringLiteral("<Control>");
        if (held & Qt::AltModifier)
            accelerator += QStringLiteral("<Alt>");
        if (held & Qt::MetaModifier)
            accelerator += QStringLiteral("<Super>");
        accelerator += gtkKeyName(first.key());
    }
    // The menu path between the semicolons is left empty. "Save &As" with Ctrl+Shift+S gives
    // "a;;<Shift><Control>s".
    return mnemonicOf(caption) + QStringLiteral(";;") + accelerator;
}

void installMenuItemAccessibility()
{
    // The static's initialiser runs on the first call alone, so repeated calls don't register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&menuItemFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
