#include "ErrorBox.h"

#include "AppError.h"
#include "Application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace {

/// The text with a place to break after every character of a run of non-blanks wider than
/// `room`: QMessageBox wraps between words only, so that a long file name ran out of the box,
/// and the box, up to the screen's whole width, out of the screen. The places are zero-width
/// spaces, which nobody sees.
QString breakable(const QString &text, const QFontMetrics &metrics, int room)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString run = text.mid(start, end - start);
        if (metrics.horizontalAdvance(run) <= room) {
            result += run;
        } else {
            for (const QChar c : run)
                result += c + QChar(0x200B);
        }
        for (start = end; start < text.size() && text.at(start).isSpace(); ++start)
            result += text.at(start);
    }
    return result;
}

} // namespace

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
    if (const QScreen *where = box.screen())
        box.setText(
            breakable(box.text(), box.fontMetrics(), where->availableGeometry().width() / 2));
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
