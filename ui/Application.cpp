#include "Application.h"

#include "WindowTitle.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

QString &title()
{
    static QString text;
    return text;
}

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

bool &minimizedByUs()
{
    static bool minimized = false;
    return minimized;
}

QString &caption()
{
    static QString text;
    return text;
}

} // namespace

namespace Application {

QString Title()
{
    return title();
}

void SetTitle(const QString &text)
{
    title() = text;
    UpdateWindowTitle();
}

void SetMainWindow(QWidget *window)
{
    mainWindow() = window;
    minimizedByUs() = false;
    caption() = window ? window->windowTitle() : QString();
    UpdateWindowTitle();
}

QWidget *MainWindow()
{
    return mainWindow();
}

void SetCaption(const QString &text)
{
    caption() = text;
    UpdateWindowTitle();
}

void UpdateWindowTitle()
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    window->setWindowIconText(title());
    // Taskbars show window titles: while minimized, the title is the application title.
    WindowTitle::Set(*window, IsMinimized() ? title() : caption());
}

void CentreOnScreen(QWidget &window)
{
    if (const QScreen *where = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void Minimize()
{
    QWidget *window = mainWindow();
    if (!window || window->isMinimized())
        return;
    // First: the window's state change asks at once which title to show.
    minimizedByUs() = true;
    window->showMinimized();
}

bool IsMinimized()
{
    const QWidget *window = mainWindow();
    return window && (minimizedByUs() || window->isMinimized());
}

void Activated()
{
    minimizedByUs() = false;
}

QByteArray PlatformRequest(const QByteArray &chosen, const QByteArray &display)
{
    // Qt takes an empty variable for an unset one, and so do we.
    if (!chosen.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

void ChoosePlatform()
{
    const QByteArray request = PlatformRequest(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!request.isEmpty())
        qputenv("QT_QPA_PLATFORM", request);
}

void Terminate()
{
    QCoreApplication::exit(0);
}

} // namespace Application
