/*
 * Keeps two sizeless widgets that exist only for screen readers: unseen() marks each with a role
 * property, and spokenStatusFactory() turns that property into the role Qt reports.
 */
#include "SpokenStatus.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char RoleProperty[] = "spokenStatusRole";

QAccessibleInterface *spokenStatusFactory(const QString &className, QObject *object)
{
    // Qt also asks with the names of base classes, so any widget can arrive here as QWidget; the
    // property picks out the right ones.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}

QWidget *unseen(QWidget *parent, const char *name, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(&spokenStatusFactory);
        return true;
    }();
    Q_UNUSED(installed)
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    // Set before anything asks for the interface, which Qt makes once and keeps.
    widget->setProperty(RoleProperty, int(role));
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setGeometry(0, 0, 0, 0);
    return widget;
}

} // namespace

SpokenStatus::SpokenStatus(QWidget *parent)
    : m_status(unseen(parent, "SpokenStatus", QAccessible::StatusBar)),
      m_notice(unseen(parent, "SpokenNotice", QAccessible::Notification))
{
    m_notice->hide();
}

void SpokenStatus::setStatus(const QString &text)
{
    m_status->setAccessibleName(text);
}

void SpokenStatus::tell(const QString &text)
{
    // A reader tells a notification as it comes to be shown.
    m_notice->hide();
    // The name goes in while the notice is hidden, so the show event already finds the new text.
    m_notice->setAccessibleName(text);
    m_notice->show();
}
