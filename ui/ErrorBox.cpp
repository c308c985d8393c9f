#include "ErrorBox.h"

#include "AppError.h"
#include "Application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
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

/// QMessageBox makes itself as tall as its wrapped text at a width of its own choosing, half
/// the screen's, and centres itself over its parent by a guessed frame: a long message on a
/// small or highly scaled screen ran out of the bottom of the screen, and a box pushed back
/// to the screen's edge stood out there by its frame. This box widens its text until it fits
/// the screen's height, and keeps its whole frame on the screen.
class ScreenFittingBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        // The window system's own showings leave the box where it is, as QDialog does.
        if (!event->spontaneous())
            fitIntoScreen();
    }

private:
    void fitIntoScreen()
    {
        const QScreen *where = screen();
        if (!where)
            return;
        const QRect area = where->availableGeometry();
        auto *text = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const int tooTall = frameGeometry().height() - area.height();
        if (text && text->wordWrap() && tooTall > 0) {
            // The frame as far as the window system has told it; and QMessageBox's own limit,
            // past which it would wrap the text anywhere rather than at its break places.
            const int frameWidth = frameGeometry().width() - width();
            const int widestBox =
                area.width() <= 1024 ? area.width() : qMin(area.width() - 480, 1000);
            const int widest = text->width() + qMin(area.width() - frameWidth, widestBox) - width();
            const int room = text->height() - tooTall;
            int narrow = text->width();
            int wide = widest;
            if (wide > narrow) {
                // The narrowest text that fits, or the widest there may be.
                if (text->heightForWidth(wide) <= room) {
                    while (wide - narrow > 1) {
                        const int middle = narrow + (wide - narrow) / 2;
                        (text->heightForWidth(middle) <= room ? wide : narrow) = middle;
                    }
                }
                text->setMinimumWidth(wide);
                // QMessageBox sizes itself again at a layout request; then centred again.
                QEvent relayout(QEvent::LayoutRequest);
                QCoreApplication::sendEvent(this, &relayout);
                adjustPosition(parentWidget());
            }
        }
        // By the whole frame; a box taller than the screen keeps its title bar on it.
        QRect frame = frameGeometry();
        frame.moveRight(qMin(frame.right(), area.right()));
        frame.moveBottom(qMin(frame.bottom(), area.bottom()));
        frame.moveLeft(qMax(frame.left(), area.left()));
        frame.moveTop(qMax(frame.top(), area.top()));
        move(frame.topLeft());
        // Not a position of the user's: as QDialog leaves it after placing the box.
        setAttribute(Qt::WA_Moved, false);
    }
};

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
    ScreenFittingBox box(QMessageBox::Critical, Application::title(), withFullStop(message),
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
