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

void applyTitle()
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    window->setWindowIconText(title());
    if (window->isMinimized())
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
    if (window && !window->isMinimized())
        window->showMinimized();
}

void Terminate()
{
    QCoreApplication::exit(0);
}

} // namespace Application
