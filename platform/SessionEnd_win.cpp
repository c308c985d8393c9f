// WM_ENDSESSION, sent to each top-level window once every program has accepted the end.
#include "SessionEnd.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace {

class SessionEndFilter final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit SessionEndFilter(QCoreApplication &application) : QObject(&application)
    {
        application.installNativeEventFilter(this);
    }
    ~SessionEndFilter() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // A false wParam: another program refused, and the session goes on.
        if (msg->message == WM_ENDSESSION && msg->wParam != FALSE)
            // As the system would end the process a moment later, but with our status: no
            // destructor, thread or DLL detach runs that could wait on a save or write.
            ::TerminateProcess(::GetCurrentProcess(), 0);
        return false;
    }
};

} // namespace

void endWithTheSession()
{
    new SessionEndFilter(*QCoreApplication::instance()); // owned by the application
}
