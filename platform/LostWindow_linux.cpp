// Lost windows on Linux desktops. On X11 the server reports a destroyed window as
// DestroyNotify, which Qt's X11 platform plugin passes on to native event filters and otherwise
// ignores; Wayland gives no client another's surface to destroy, so there the filter sees none.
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
            // At once, before the events that follow it: the window manager hands the focus on
            // as soon as the window is gone, and a window still blocked by this one when that
            // news arrives would stay inactive.
            watched.lost();
            // Later, once Qt is done with the event: forgets the window that is gone, so that
            // the next show makes a new one.
            QPointer<QWidget> window = watched.window;
            QMetaObject::invokeMethod(
                window,
                [window] {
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
