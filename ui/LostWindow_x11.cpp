// The X11 side: the server reports a destroyed window as DestroyNotify, which Qt's X11
// platform plugin passes on to native event filters and otherwise ignores.
#include "LostWindow.h"

#include "ErrorBox.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <xcb/xproto.h>

namespace {

class DestroyWatch final : public QAbstractNativeEventFilter
{
public:
    void watch(QDialog &dialog)
    {
        m_dialogs.removeAll(nullptr);
        if (!m_dialogs.contains(&dialog))
            m_dialogs.append(&dialog);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        for (const QPointer<QDialog> &dialog : std::as_const(m_dialogs)) {
            if (dialog && dialog->internalWinId() == destroyed->window) {
                // Later: Qt is still handling the event, and the dialog may be deleted by then.
                QMetaObject::invokeMethod(
                    dialog, [dialog] { guarded([&] { end(*dialog); }); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    static void end(QDialog &dialog)
    {
        dialog.reject();
        // Forgets the window that is gone, so that a later show makes a new one.
        if (QWindow *window = dialog.windowHandle())
            window->destroy();
    }

    QList<QPointer<QDialog>> m_dialogs;
};

} // namespace

namespace LostWindow {

void endWhenDestroyed(QDialog &dialog)
{
    // Never destroyed: the application removes its filters as it goes.
    static DestroyWatch *const watch = [] {
        auto *filter = new DestroyWatch;
        QCoreApplication::instance()->installNativeEventFilter(filter);
        return filter;
    }();
    watch->watch(dialog);
}

} // namespace LostWindow
