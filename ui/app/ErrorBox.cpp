#include "ErrorBox.h"

#include "AppError.h"
#include "ApplicationTitle.h"
#include "SystemMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

namespace {

const QChar BreakPlace(0x200B);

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
                result += c + BreakPlace;
        }
        for (start = end; start < text.size() && text.at(start).isSpace(); ++start)
            result += text.at(start);
    }
    return result;
}

/// The message with `count` characters left out around `centre`, and "…" in their place.
QString leftOut(const QString &message, qsizetype centre, qsizetype count)
{
    const qsizetype from = qBound(qsizetype(0), centre - count / 2, message.size() - count);
    return message.left(from) + QChar(0x2026) + message.mid(from + count);
}

/// QMessageBox makes itself as tall as its wrapped text at a width of its own choosing, half
/// the screen's, and centres itself over its parent by a guessed frame: a long message on a
/// small or highly scaled screen ran out of the bottom of the screen, and a box pushed back
/// to the screen's edge stood out there by its frame. This box widens its text until it fits
/// the screen's height, and keeps its whole frame on the screen. A text too long even for the
/// widest box is shown cut in its middle, and the whole of it stays the user's to copy.
class ScreenFittingBox final : public QMessageBox
{
public:
    ScreenFittingBox(const QString &message, const QString &caption, QWidget *parent)
        : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, parent),
          whole(message)
    {
        // A typed file name is text: markup in it must neither format the box nor become a link.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (const QScreen *where = screen())
            breakRoom = where->availableGeometry().width() / 2;
        setText(breakable(whole, fontMetrics(), breakRoom));
        if (QLabel *text = label())
            text->installEventFilter(this);
        // What the user copies of the label by its menu, or selects on X, would carry the break
        // places into a file name.
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                &ScreenFittingBox::dropBreakPlaces);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        // The window system's own showings leave the box where it is, as QDialog does.
        if (!event->spontaneous())
            fitIntoScreen();
    }

    // QMessageBox copies its text only on Windows, and then what its label shows: cut, and
    // with the break places.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy))
            QGuiApplication::clipboard()->setText(whole);
        else
            QMessageBox::keyPressEvent(event);
    }

    // A click in the label gives it the focus; with nothing selected, Ctrl+C there would copy
    // nothing. What is selected goes without its break places, at once: Windows tells of a
    // changed clipboard only later.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == label() &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(
                label()->hasSelectedText() ? label()->selectedText().remove(BreakPlace) : whole);
            return true;
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    QLabel *label() const { return findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); }

    void dropBreakPlaces(QClipboard::Mode mode)
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString copied = clipboard->text(mode);
        const QLabel *text = label();
        if (text && copied.contains(BreakPlace) && text->text().contains(copied))
            clipboard->setText(QString(copied).remove(BreakPlace), mode);
    }

    /// Shows as little less than the whole message as lets `text` be no taller than `room` at
    /// `width`: the middle of its longest run of non-blanks, a file name's folders, goes first;
    /// the middle of the message where that is not enough.
    void cutToFit(QLabel *text, int width, int room)
    {
        qsizetype runStart = 0, runLength = 0;
        for (qsizetype start = 0; start < whole.size();) {
            qsizetype end = start;
            while (end < whole.size() && !whole.at(end).isSpace())
                ++end;
            if (end - start > runLength) {
                runStart = start;
                runLength = end - start;
            }
            for (start = end; start < whole.size() && whole.at(start).isSpace(); ++start) {
            }
        }
        const auto fits = [&](qsizetype centre, qsizetype count) {
            text->setText(breakable(leftOut(whole, centre, count), fontMetrics(), breakRoom));
            return text->heightForWidth(width) <= room;
        };
        // The run keeps a character at either end, to show where it was cut.
        qsizetype centre = runStart + runLength / 2;
        qsizetype most = qMax(qsizetype(0), runLength - 2);
        if (!fits(centre, most)) {
            centre = whole.size() / 2;
            most = whole.size();
        }
        // The fewest characters left out that let it fit, or all there may be.
        qsizetype kept = 0;
        qsizetype out = most;
        while (out - kept > 1) {
            const qsizetype middle = kept + (out - kept) / 2;
            (fits(centre, middle) ? out : kept) = middle;
        }
        fits(centre, out);
        text->setToolTip(breakable(whole, fontMetrics(), breakRoom));
        text->setAccessibleDescription(whole);
    }

    void fitIntoScreen()
    {
        const QScreen *where = screen();
        if (!where)
            return;
        const QRect area = where->availableGeometry();
        QLabel *text = label();
        const QMargins frameMargins = expectedFrame();
        const int frameWidth = frameMargins.left() + frameMargins.right();
        const int tooTall = height() + frameMargins.top() + frameMargins.bottom() - area.height();
        if (text && text->wordWrap() && tooTall > 0) {
            // And QMessageBox's own limit, past which it would wrap the text anywhere rather
            // than at its break places.
            const int widestBox =
                area.width() <= 1024 ? area.width() : qMin(area.width() - 480, 1000);
            const int widest = text->width() + qMin(area.width() - frameWidth, widestBox) - width();
            const int room = text->height() - tooTall;
            int narrow = text->width();
            int wide = qMax(widest, narrow);
            if (text->heightForWidth(wide) <= room) {
                // The narrowest text that fits.
                while (wide - narrow > 1) {
                    const int middle = narrow + (wide - narrow) / 2;
                    (text->heightForWidth(middle) <= room ? wide : narrow) = middle;
                }
            } else {
                cutToFit(text, wide, room);
            }
            text->setMinimumWidth(wide);
            // QMessageBox sizes itself again at a layout request; then centred again.
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &relayout);
            adjustPosition(parentWidget());
        }
        // By the whole frame, whose top left corner a move places.
        QRect frame(pos(), size().grownBy(frameMargins));
        frame.moveRight(qMin(frame.right(), area.right()));
        frame.moveBottom(qMin(frame.bottom(), area.bottom()));
        frame.moveLeft(qMax(frame.left(), area.left()));
        frame.moveTop(qMax(frame.top(), area.top()));
        move(frame.topLeft());
        // Not a position of the user's: as QDialog leaves it after placing the box.
        setAttribute(Qt::WA_Moved, false);
    }

    /// The frame that the window system puts round the box. On X11 a window is framed only
    /// once it is mapped, after the box has been sized: then the frame of the window it stands
    /// over, which the same window manager framed, or room for a title bar and borders.
    QMargins expectedFrame() const
    {
        const auto known = [](const QWidget *widget) {
            const QWindow *window = widget ? widget->windowHandle() : nullptr;
            return window ? window->frameMargins() : QMargins();
        };
        QMargins frame = known(this);
        if (frame.isNull() && parentWidget())
            frame = known(parentWidget()->window());
        if (frame.isNull()) {
            const int line = fontMetrics().height();
            frame = QMargins(line / 2, 2 * line, line / 2, line / 2);
        }
        return frame;
    }

    QString whole;
    int breakRoom = 0;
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
    // keeps it there: the dialog that is up, or the main window. Any handler may raise it, with
    // no window to ask: the caption and the main window are the living application title's.
    const ApplicationTitle *application = ApplicationTitle::current();
    QWidget *over = QApplication::activeModalWidget();
    if (!over && application)
        over = application->mainWindow();
    const QString caption = application ? application->title() : QString();
    if (SystemMessageBox::available()) {
        SystemMessageBox::show(SystemMessageBox::Kind::Error, caption, withFullStop(message), over);
        return;
    }
    ScreenFittingBox box(withFullStop(message), caption, over);
    box.setWindowModality(Qt::ApplicationModal);
    // After the modality, whose setting takes the fixed frame away from a message box.
    box.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

void showException(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const AppError *>(&error))
        showErrorBox(own->message());
    else
        showErrorBox(QString::fromLocal8Bit(error.what()));
}
