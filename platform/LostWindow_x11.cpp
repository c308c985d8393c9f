// The X11 side: the server reports a destroyed window as DestroyNotify, which Qt's X11
// platform plugin passes on to native event filters and otherwise ignores.
#include "LostWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xproto.h>

#include <utility>

namespace {

class DestroyWatch final : public QAbstractNativeEventFilter
{
public:
    void watch(QWidget &window, std::function<void()> lost)
    {
        m_watched.removeIf([](const Watched &watched) { return !watched.window; });
        m_watched.append({&window, std::move(lost)});
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        for (const Watched &watched : std::as_const(m_watched)) {
            if (!watched.window || watched.window->internalWinId() != destroyed->window)
                continue;
            // Later: Qt is still handling the event, and the widget may be gone by then.
            QPointer<QWidget> window = watched.window;
            QMetaObject::invokeMethod(
                window,
                [window, lost = watched.lost] {
                    lost();
                    // Forgets the window that is gone, so that the next show makes a new one.
                    if (QWindow *handle = window ? window->windowHandle() : nullptr)
                        handle->destroy();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    struct Watched
    {
        QPointer<QWidget> window;
        std::function<void()> lost;
    };
    QList<Watched> m_watched;
};

} // namespace

namespace LostWindow {

void watch(QWidget &window, std::function<void()> lost)
{
    // Never destroyed: it may still be asked about events while the application ends.
    static DestroyWatch *const filter = [] {
        auto *created = new DestroyWatch;
        QCoreApplication::instance()->installNativeEventFilter(created);
        return created;
    }();
    filter->watch(window, std::move(lost));
}

} // namespace LostWindow
