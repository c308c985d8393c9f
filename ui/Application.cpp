/*
 * Keeps the application title, the main window, its caption and a minimized flag in function-local
 * statics, and works out the window's visible title from them. The setters store their value and
 * then call updateWindowTitle, which does nothing while there is no main window, so title and
 * window may be set in either order. choosePlatform touches only the process environment, which Qt
 * reads when the application object is constructed.
 */
#include "Application.h"

#include "WindowTitle.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

QString &storedTitle()
{
    static QString text;
    return text;
}

QPointer<QWidget> &storedMainWindow()
{
    // Becomes null by itself when the widget is deleted, so later calls find no main window
    // instead of a dangling pointer.
    static QPointer<QWidget> window;
    return window;
}

bool &minimizedByUs()
{
    static bool minimized = false;
    return minimized;
}

QString &storedCaption()
{
    static QString text;
    return text;
}

} // namespace

namespace Application {

QString title()
{
    return storedTitle();
}

void setTitle(const QString &text)
{
    storedTitle() = text;
    updateWindowTitle();
}

void setMainWindow(QWidget *window)
{
    storedMainWindow() = window;
    minimizedByUs() = false;
    // Read before updateWindowTitle, which may overwrite the window's title with the application
    // title.
    storedCaption() = window ? window->windowTitle() : QString();
    updateWindowTitle();
}

QWidget *mainWindow()
{
    return storedMainWindow();
}

void setCaption(const QString &text)
{
    storedCaption() = text;
    updateWindowTitle();
}

void updateWindowTitle()
{
    QWidget *window = storedMainWindow();
    if (!window)
        return;
    window->setWindowIconText(storedTitle());
    // Taskbars show window titles: while minimized, the title is the application title.
    WindowTitle::set(*window, isMinimized() ? storedTitle() : storedCaption());
}

void centreOnScreen(QWidget &window)
{
    if (const QScreen *where = window.screen()) {
        QRect frame = window.frameGeometry();
        // A 400 by 300 frame on a 1920 by 1040 work area at the origin gets its top left corner at
        // (760, 370).
        frame.moveCenter(where->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void showMainWindow(QWidget &window, LaunchShow how)
{
    switch (how) {
    case LaunchShow::Minimized:
        // Minimized from the first moment: the taskbar shows the application title at once.
        if (&window == storedMainWindow())
            minimizedByUs() = true;
        window.showMinimized();
        return;
    case LaunchShow::Maximized:
        window.showMaximized();
        return;
    case LaunchShow::Normal:
        window.show();
        return;
    }
}

void minimize()
{
    QWidget *window = storedMainWindow();
    if (!window || window->isMinimized())
        return;
    // First: the window's state change asks at once which title to show.
    minimizedByUs() = true;
    window->showMinimized();
}

bool isMinimized()
{
    const QWidget *window = storedMainWindow();
    return window && (minimizedByUs() || window->isMinimized());
}

void activated()
{
    // Does not refresh the title: that waits for the next updateWindowTitle.
    minimizedByUs() = false;
}

QByteArray platformRequest(const QByteArray &chosen, const QByteArray &display)
{
    // Qt takes an empty variable for an unset one, and so do we.
    if (!chosen.isEmpty() || display.isEmpty())
        return {};
    // Qt tries the platforms in the order listed, so Wayland is used if X cannot be reached.
    return QByteArrayLiteral("xcb;wayland");
}

void choosePlatform()
{
    const QByteArray request = platformRequest(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!request.isEmpty())
        qputenv("QT_QPA_PLATFORM", request);
}

void terminate()
{
    // Returns to the caller; the loop ends once control is back in it.
    QCoreApplication::exit(0);
}

} // namespace Application
