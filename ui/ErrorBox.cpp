#include "ErrorBox.h"

#include "AppError.h"
#include "Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message)
{
    // A control that held the mouse must let go, or the box could not be answered.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Over the window it answers for, so that Wayland, where windows cannot place themselves,
    // keeps it there: the dialog that is up, or the main window.
    QWidget *over = QApplication::activeModalWidget();
    QMessageBox box(QMessageBox::Critical, Application::title(), withFullStop(message),
                    QMessageBox::Ok, over ? over : Application::mainWindow());
    // A typed file name is text: markup in it must neither format the box nor become a link.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void showException(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const AppError *>(&error))
        showErrorBox(own->message());
    else
        showErrorBox(QString::fromLocal8Bit(error.what()));
}
