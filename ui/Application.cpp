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

void applyTitle()
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    window->setWindowIconText(title());
    if (Application::IsMinimized())
        WindowTitle::Set(*window, title());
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
    applyTitle();
}

void SetMainWindow(QWidget *window)
{
    mainWindow() = window;
    minimizedByUs() = false;
    applyTitle();
}

QWidget *MainWindow()
{
    return mainWindow();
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
