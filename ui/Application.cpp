#include "Application.h"

#include <QApplication>
#include <QPointer>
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
        window->setWindowTitle(title());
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
