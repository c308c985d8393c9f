/*
 * A child object filters the window's events and runs the callback directly from the filter on a
 * locale change.
 */
#include "SettingsNotice.h"

#include <QEvent>
#include <QWidget>

namespace {

class LocaleChangeFilter final : public QObject
{
public:
    LocaleChangeFilter(QWidget &window, std::function<void()> changed)
        : QObject(&window), m_changed(std::move(changed))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Runs before the window itself handles the event.
        if (event->type() == QEvent::LocaleChange)
            m_changed();
        // The base returns false, so the window still receives the event.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

namespace SettingsNotice {

// A second call adds another filter; earlier callbacks keep running.
void watch(QWidget &window, std::function<void()> changed)
{
    new LocaleChangeFilter(window, std::move(changed)); // owned by the window
}

} // namespace SettingsNotice
