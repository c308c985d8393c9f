#include "Application.h"

#include "ErrorBox.h"
#include "KeyPlace.h"
#include "NoDisplay.h"
#include "ProductInfo.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

namespace {

/// Centres a window on its screen's work area by its frame as far as it is known yet.
void centreByWhatIsKnown(QWidget &window)
{
    if (const QScreen *where = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

/// Centres its window once more when its frame becomes known, then goes. The window system
/// tells of the frame around the window's first showing, at the first exposure or at a move or
/// resize that the window manager makes as it frames the window.
class FrameCentring final : public QObject
{
public:
    explicit FrameCentring(QWidget &window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize)
            return false;
        auto *handle = static_cast<QWindow *>(watched);
        // A desktop that draws no frame leaves the window where it already is.
        if (!handle->isExposed() || handle->frameMargins().isNull())
            return false;
        handle->removeEventFilter(this);
        // By the window, which asks the window system for the frame: the widget may still hold
        // a frame of none from a move or resize before the frame was known.
        if (const QScreen *where = handle->screen()) {
            QRect frame = handle->frameGeometry();
            frame.moveCenter(where->availableGeometry().center());
            handle->setFramePosition(frame.topLeft());
        }
        deleteLater();
        return false;
    }

private:
    QWidget &m_window;
};

/// Ends the program at each Quit sent to the application, before Qt's own handling asks every
/// window to close and gives the Quit up when one refuses.
class QuitEndsAtOnce final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
            return false;
        guarded([] { Application::terminate(); });
        return true;
    }
};

/// Whether the widget that a key press goes to now takes text: a field, as the input methods
/// see one. The same widget as the window gives its key presses to.
bool keysGoToTextField()
{
    QObject *receiver = QWidget::keyboardGrabber();
    if (!receiver) {
        if (QWidget *popup = QApplication::activePopupWidget())
            receiver = popup->focusWidget() ? popup->focusWidget() : popup;
    }
    if (!receiver)
        receiver = QGuiApplication::focusObject();
    if (!receiver)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(receiver, &query);
    return query.value(Qt::ImEnabled).toBool();
}

/// Gives a key press that the user's layout made a non-Latin letter once more as the US
/// layout's key at its place (Application::keyByPlace).
class KeysByPlace final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press from the window system comes to its window, once, after the shortcuts have
        // been tried by what the layout made of it and before any widget has seen it.
        if (event->type() != QEvent::KeyPress || !watched->isWindowType())
            return false;
        bool replaced = false;
        guarded([&] {
            const auto *press = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers modifiers = press->modifiers();
            const int key = Application::keyByPlace(press->key(), modifiers, keysGoToTextField(),
                                                    KeyPlace::usKey(*press));
            if (!key)
                return;
            QString text;
            if (!(modifiers & Qt::ControlModifier)) {
                const QChar character(key);
                text = modifiers & Qt::ShiftModifier ? character : character.toLower();
            }
            // Sent by the program, with no native key: Qt tries the shortcuts by its key then,
            // and otherwise gives it to the widget the window gives its presses to (the menus
            // find their letters in its text). Being Latin, it passes this filter as it is.
            QKeyEvent latin(QEvent::KeyPress, key, modifiers, text, press->isAutoRepeat(),
                            quint16(press->count()));
            QCoreApplication::sendEvent(watched, &latin);
            replaced = true;
        });
        return replaced;
    }
};

} // namespace

namespace Application {

int keyByPlace(int key, Qt::KeyboardModifiers modifiers, bool toTextField, int usKey)
{
    // Below U+0100 is Latin-1; from Qt::Key_Escape on are the keys that no layout moves.
    if (!usKey || key < 0x100 || key >= Qt::Key_Escape)
        return 0;
    if (QChar::script(char32_t(key)) == QChar::Script_Latin)
        return 0;
    if (toTextField && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return 0;
    return usKey;
}

void keysByPlace()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new KeysByPlace(application));
}

void centreOnScreen(QWidget &window)
{
    centreByWhatIsKnown(window);
    // The frame is known once the desktop has framed the window, which it does before it first
    // shows it: centred again then, frame and all.
    if (QWindow *handle = window.windowHandle())
        handle->installEventFilter(new FrameCentring(window));
}

QByteArray platformRequest(const QByteArray &chosen, const QByteArray &display)
{
    // Qt takes an empty variable for an unset one, and so do we.
    if (!chosen.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

void choosePlatform()
{
    const QByteArray request = platformRequest(qgetenv("QT_QPA_PLATFORM"), xDisplayName());
    if (!request.isEmpty())
        qputenv("QT_QPA_PLATFORM", request);
}

void terminate()
{
    QCoreApplication::exit(0);
}

void endAtEveryQuit()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new QuitEndsAtOnce(application));
}

void enterDocumentsIfAsked(const QStringList &arguments)
{
    if (!arguments.contains(ProductInDocumentsOption()))
        return;
    // The system's own name for the folder, wherever the user has moved it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        QDir::setCurrent(documents);
}

} // namespace Application
