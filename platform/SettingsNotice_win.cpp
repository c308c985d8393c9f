// The notice on Windows: WM_SETTINGCHANGE with "intl", which the system sends to every
// top-level window when the user changes the regional settings.
#include "SettingsNotice.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <windows.h>

namespace {

class IntlChangeFilter final : public QObject, public QAbstractNativeEventFilter
{
public:
    IntlChangeFilter(QWidget &window, std::function<void()> changed)
        : QObject(&window), m_window(&window), m_changed(std::move(changed))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~IntlChangeFilter() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG" || !m_window)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // The broadcast reaches each of Qt's windows; the one of our window counts, once.
        if (msg->message != WM_SETTINGCHANGE || msg->lParam == 0 ||
            msg->hwnd != reinterpret_cast<HWND>(m_window->internalWinId()))
            return false;
        if (::lstrcmpiW(reinterpret_cast<LPCWSTR>(msg->lParam), L"intl") == 0)
            m_changed();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_changed;
};

} // namespace

namespace SettingsNotice {

void watch(QWidget &window, std::function<void()> changed)
{
    new IntlChangeFilter(window, std::move(changed)); // owned by the window
}

} // namespace SettingsNotice
