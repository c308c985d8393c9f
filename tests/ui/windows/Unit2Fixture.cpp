/*
 * Drives the Save Options dialog for its tests: keys go to whichever widget has the focus, an
 * error box is measured while it is up, and painted text is measured from its pixels. init() gives
 * a test its title, folder, pollers and watchdog, the test then takes a dialog from dialogFor()
 * and shows it through runModal(), and cleanup() takes the state down again. The dialog is made
 * from the stopwatch in formats and from application, so it is deleted before either of them. A
 * modal window left up is closed by the watchdog, which sets stranded, and cleanup() turns that
 * into a failure.
 */
#include "Unit2Fixture.h"

#include "FormatsStopwatch.h"
#include "Stopwatch.h"
#include "SystemMessageBox.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QOperatingSystemVersion>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

bool onWindows()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Exactly one space must stand between two names: split() keeps empty parts, so a double space
// would add an empty name to the list.
QStringList names(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '));
}

QString focusedName()
{
    return focused() ? focused()->objectName() : QStringLiteral("<none>");
}

// The focus is looked up again for each character, so the text follows a focus that moves while it
// is typed. Some widget must have the focus.
void type(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            QTest::keyClick(focused(), ch.toLatin1());
            continue;
        }
        // A letter outside the BMP is one key press that gives two UTF-16 units.
        const qsizetype units = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, text.mid(i, units),
                            Qt::NoModifier);
        // The loop's own ++i passes the first unit, so a pair adds one more: a pair at 3 moves i
        // to 4 here and to 5 for the next round. A single unit adds nothing.
        i += units - 1;
    }
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focused(), key, modifiers);
}

/// Where an error box stood and what its text needed, read while the box is up.

void BoxFit::read(QMessageBox &box)
{
    frame = box.frameGeometry();
    available = box.screen()->availableGeometry();
    const QAbstractButton *button = box.button(QMessageBox::Ok);
    // A button's geometry is relative to its parent; mapped to global coordinates it can be
    // compared with the screen's work area.
    ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    // Without such a label, label keeps its value. In a fresh BoxFit that is an empty rectangle,
    // which verifyOnTheScreen() rejects.
    if (const auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        label = text->contentsRect();
        // Where the label draws its text, wrapped as it wraps it.
        needed = text->fontMetrics().boundingRect(label, Qt::TextWordWrap, text->text());
    }
}

void verifyOnTheScreen(const BoxFit &fit)
{
    // The width comes first because this check prints both numbers; contains() would fail for the
    // same box without them. A failed QVERIFY2 returns from this function only, and the caller
    // carries on.
    QVERIFY2(fit.frame.width() <= fit.available.width(),
             qPrintable(QStringLiteral("box %1 wide on a screen of %2")
                            .arg(fit.frame.width())
                            .arg(fit.available.width())));
    QVERIFY2(fit.available.contains(fit.frame), "the box stands out of the screen");
    QVERIFY2(fit.available.contains(fit.ok), "the OK button is off the screen");
    QVERIFY2(!fit.label.isEmpty() && fit.label.contains(fit.needed),
             qPrintable(QStringLiteral("text needs %1 x %2 in a label of %3 x %4")
                            .arg(fit.needed.width())
                            .arg(fit.needed.height())
                            .arg(fit.label.width())
                            .arg(fit.label.height())));
}

void pasteName(TfrmSaveOptions *dialog, const QString &name, bool cornered)
{
    if (cornered) {
        QRect corner = dialog->frameGeometry();
        corner.moveBottomRight(dialog->screen()->availableGeometry().bottomRight());
        dialog->windowHandle()->setFramePosition(corner.topLeft());
        // The window system may carry out the move later, so the comparison is retried until the
        // frame arrives. If it never does, nothing is pasted.
        QTRY_COMPARE(dialog->frameGeometry(), corner);
    }
    QApplication::clipboard()->setText(name);
    QTest::keySequence(dialog->txtfilename, QKeySequence::Paste);
}

bool tabTo(QWidget *target)
{
    // The focus is tested before each press, so a target that already has it gets no Tab.
    for (int i = 0; i < 6 && focused() != target; ++i)
        press(Qt::Key_Tab);
    return focused() == target;
}

bool wholeTextSelected(const QLineEdit *field)
{
    return field->hasSelectedText() && field->selectedText() == field->text();
}

bool becomesActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QString stampIn(const QString &locale, QTime time)
{
    FormatsStopwatch formats(formatsOf(locale));
    return formats.texts.stamp(QDate(2026, 12, 22), time);
}

int inkEnd(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    // The width beyond the advance leaves room for letters that overhang it, and half a height is
    // left free above the text.
    QImage image(metrics.horizontalAdvance(text) + 4 * metrics.height(), 2 * metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, metrics.ascent() + metrics.height() / 2), text);
    painter.end();
    int end = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Each row is read from the right and only as far as the best end so far. The end is
        // exclusive: ink last seen at x = 41 gives 42, and text without ink gives 0.
        for (int x = image.width() - 1; x >= end; --x) {
            if (qAlpha(row[x]) != 0) {
                end = x + 1;
                break;
            }
        }
    }
    return end;
}

Unit2Fixture::Unit2Fixture() = default;
Unit2Fixture::~Unit2Fixture() = default;

QString Unit2Fixture::inFolder(const QString &name) const
{
    return QDir(folder->path()).filePath(name);
}

// Hidden and system files are listed too, so a test also sees a file left behind under such an
// attribute. Folders are left out.
QStringList Unit2Fixture::filesInFolder() const
{
    return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TfrmSaveOptions *Unit2Fixture::dialogFor(const RegionalSettings &settings)
{
    // The old dialog has to go first, since the next line destroys the stopwatch it was made with.
    delete Unit2::frmSaveOptions();
    formats = std::make_unique<FormatsStopwatch>(settings);
    return Unit2::createSaveOptions(formats->stopwatch, *application);
}

bool Unit2Fixture::runModal(TfrmSaveOptions *dialog, const std::function<void()> &interact,
                            const QString &start, const QString &end)
{
    bool active = false;
    whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &shown) {
        // Stays false when another Save Options dialog came up or this one was not activated in
        // time; interact is then skipped, and the dialog is still closed below.
        active = &shown == dialog && becomesActive(dialog);
        if (active)
            interact();
        if (dialog->isVisible())
            dialog->close();
    });
    dialog->ShowSaveOptions(start, end);
    return active;
}

void Unit2Fixture::initTestCase()
{
    // The cases here read the toolkit's message box; Windows gets the system's in its place.
    SystemMessageBox::useToolkitBoxes();
    // Set up once here and started by init() for each test. Being single shot, it fires at most
    // once per start, after 20 seconds.
    watchdog.setSingleShot(true);
    watchdog.setInterval(20000);
    connect(&watchdog, &QTimer::timeout, this, [this] {
        stranded = true;
        closeModalWindows();
    });
}

void Unit2Fixture::init()
{
    // This stopwatch outlives a single test, so it is replaced to keep one test's times out of the
    // next.
    Unit1::stopwatch() = Stopwatch(Unit1::clockTexts());
    application.emplace(QStringLiteral("Elapsed: 00:01:02"));
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    previousCurrent = QDir::currentPath();
    // Relative file names now land in the test's own folder. The former directory is kept above so
    // that cleanup() can return to it.
    QVERIFY(QDir::setCurrent(folder->path()));
    pending = std::make_unique<QObject>();
    stranded = false;
    watchdog.start();
}

void Unit2Fixture::cleanup()
{
    watchdog.stop();
    // The pollers go before the dialog, so that none of them acts on it during the teardown.
    pending.reset();
    delete Unit2::frmSaveOptions();
    // Objects handed to deleteLater() are destroyed now, while application and formats still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application.reset();
    formats.reset();
    // The folder must not be the current directory when it is removed; Windows refuses to delete
    // it then.
    QDir::setCurrent(previousCurrent);
    folder.reset();
    // Checked last, because a failure returns at once and would skip the rest of the teardown.
    QVERIFY2(!stranded, "a modal window stayed open; the watchdog closed it");
}
