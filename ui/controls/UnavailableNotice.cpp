/*
 * Keeps the accessible descriptions of a button and its fields in step with the button's enabled
 * state, through one event filter installed on them all.
 */
#include "UnavailableNotice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>

UnavailableNotice::UnavailableNotice(QAbstractButton *button, std::vector<QWidget *> fields,
                                     QString why, QObject *parent)
    : QObject(parent), m_button(button), m_fields(std::move(fields)), m_why(std::move(why))
{
    // The pointers are used unchecked: none may be null, and the button must outlive key presses
    // in the fields.
    m_button->installEventFilter(this);
    for (QWidget *field : m_fields)
        field->installEventFilter(this);
    // No EnabledChange comes for the state the button already has.
    describe();
}

bool UnavailableNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::EnabledChange) {
        describe();
    } else if (watched != m_button && event->type() == QEvent::KeyPress && !m_button->isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The description itself has not changed here, so the event is sent by hand.
            QAccessibleEvent told(watched, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&told);
        }
    }
    // False passes the event on: the widget still handles it.
    return false;
}

void UnavailableNotice::describe()
{
    // Enabled clears the text, so a description set elsewhere on these widgets is lost.
    const QString description = m_button->isEnabled() ? QString() : m_why;
    m_button->setAccessibleDescription(description);
    for (QWidget *field : m_fields)
        field->setAccessibleDescription(description);
}
