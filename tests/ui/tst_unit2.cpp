#include "ApplicationTitle.h"
#include "ClockTexts.h"
#include "ControlSurface.h"
#include "FakeClock.h"
#include "Fonts.h"
#include "FormatsStopwatch.h"
#include "ModalDriver.h"
#include "ReadingOrder.h"
#include "ReadingOrderCheck.h"
#include "SaveProgressWatch.h"
#include "SystemMessageBox.h"
#include "TestFiles.h"
#include "TimeLogWriter.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QOperatingSystemVersion>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString StartStamp = QStringLiteral("Date: 12/21/99 Time: 9:00:00 AM");
const QString EndStamp = QStringLiteral("Date: 12/21/99 Time: 10:30:15 AM");
const QString DefaultName = QStringLiteral("mytimelog.txt");
const QString DefaultProject = QStringLiteral("My Contract Project");
const QString DefaultComment = QStringLiteral("ei.: working on the weekend ...");

bool onWindows()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

QStringList names(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '));
}

QString focusedName()
{
    return focused() ? focused()->objectName() : QStringLiteral("<none>");
}

/// Types `text` as a keyboard would. QTest::keyClicks takes Latin-1 and asserts past ASCII; a
/// typed path holds whatever letters the test folder's does.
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
        i += units - 1;
    }
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

/// Where an error box stood and what its text needed, read while the box is up.
struct BoxFit
{
    QRect frame, available, ok, label, needed;

    void read(QMessageBox &box)
    {
        frame = box.frameGeometry();
        available = box.screen()->availableGeometry();
        const QAbstractButton *button = box.button(QMessageBox::Ok);
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (const auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            label = text->contentsRect();
            // Where the label draws its text, wrapped as it wraps it.
            needed = text->fontMetrics().boundingRect(label, Qt::TextWordWrap, text->text());
        }
    }
};

/// The box whole on the screen, its OK button too, and its text inside its label.
void verifyOnTheScreen(const BoxFit &fit)
{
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

/// Pastes `name` into the dialog's file name, the dialog first moved into the work area's
/// bottom right corner when `cornered`.
void pasteName(TfrmSaveOptions *dialog, const QString &name, bool cornered)
{
    if (cornered) {
        QRect corner = dialog->frameGeometry();
        corner.moveBottomRight(dialog->screen()->availableGeometry().bottomRight());
        dialog->windowHandle()->setFramePosition(corner.topLeft());
        QTRY_COMPARE(dialog->frameGeometry(), corner);
    }
    QApplication::clipboard()->setText(name);
    QTest::keySequence(dialog->txtfilename, QKeySequence::Paste);
}

/// Tabs forward until `target` has the focus, at most once round the dialog.
bool tabTo(QWidget *target)
{
    for (int i = 0; i < 6 && focused() != target; ++i)
        press(Qt::Key_Tab);
    return focused() == target;
}

bool wholeTextSelected(const QLineEdit *field)
{
    return field->hasSelectedText() && field->selectedText() == field->text();
}

/// QTest::qWaitForWindowActive also counts a window as active while its parent is, which holds
/// for the dialog the moment it is shown over the main window, before it has the focus.
bool becomesActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

/// Where the stamps stand: beside Save, as the layout has it, or below it.
enum class StampRoom
{
    Beside,
    Below
};

/// A stamp made on 22 December 2026 at `time` with the settings of `locale`.
QString stampIn(const QString &locale, QTime time)
{
    FormatsStopwatch formats(formatsOf(locale));
    return formats.texts.stamp(QDate(2026, 12, 22), time);
}

/// How far the letters of `text` drawn in `font` reach right of where the line starts: read
/// from the pixels, not from the font's measures.
int inkEnd(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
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
        for (int x = image.width() - 1; x >= end; --x) {
            if (qAlpha(row[x]) != 0) {
                end = x + 1;
                break;
            }
        }
    }
    return end;
}

/// Where the layout puts Save's left edge.
constexpr int SaveLeft = 214;

#ifdef Q_OS_LINUX
// What the saves into a slow FIFO need; the FIFOs are Linux's.

/// A comment that makes the log longer than `bytes`.
QString commentOf(qsizetype bytes)
{
    QString comment;
    for (int i = 0; comment.size() <= bytes; ++i)
        comment += QStringLiteral("slow reader ") + QString::number(i) + QLatin1Char(' ');
    return comment;
}

/// A FIFO with a pipe of a single page, whose reader takes only when the test says: a save into
/// it takes as long as the test takes to read it.
class SlowFifo
{
public:
    SlowFifo() = default;
    SlowFifo(const SlowFifo &) = delete;
    SlowFifo &operator=(const SlowFifo &) = delete;
    ~SlowFifo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    /// Makes the FIFO and opens its reading end, without waiting for a writer.
    bool open(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0)
            return false;
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        // Rounded up to a page, the least a pipe holds.
        ::fcntl(m_fd, F_SETPIPE_SZ, 1);
        capacity = ::fcntl(m_fd, F_GETPIPE_SZ);
        return capacity > 0;
    }

    /// Takes all that the pipe holds, which makes room for the writer; false if it held nothing.
    bool take()
    {
        QByteArray chunk(capacity, '\0');
        const ssize_t length = ::read(m_fd, chunk.data(), size_t(chunk.size()));
        if (length <= 0)
            return false;
        received.append(chunk.constData(), length);
        return true;
    }

    /// Takes what is left once the writer has closed its end.
    void drain()
    {
        while (take()) {
        }
    }

    int capacity = 0;
    QByteArray received;

private:
    int m_fd = -1;
};

/// Save Options with a comment that makes the log fifty of `fifo`'s pipes long: a save into it
/// then lasts fifty of its reader's takes, five seconds at one a tenth of a second.
TfrmSaveOptions *saveOptionsForSlowSave(const SlowFifo &fifo, const ApplicationTitle &application,
                                        QString &comment)
{
    comment = commentOf(50 * qsizetype(fifo.capacity));
    TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), application);
    dialog->txtcomment->setText(comment);
    return dialog;
}
#endif

} // namespace

Q_DECLARE_METATYPE(StampRoom)

class Unit2Test : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    std::unique_ptr<QTemporaryDir> folder;
    QString previousCurrent;
    std::unique_ptr<QObject> pending; // owns the pollers of the running test
    QTimer watchdog;
    bool stranded = false;
    std::unique_ptr<FormatsStopwatch> formats; // of the dialog made by dialogFor()

    QString inFolder(const QString &name) const { return QDir(folder->path()).filePath(name); }
    QStringList filesInFolder() const
    {
        return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    /// A new current dialog laid out for the stamps of `settings`.
    TfrmSaveOptions *dialogFor(const RegionalSettings &settings)
    {
        delete Unit2::frmSaveOptions();
        formats = std::make_unique<FormatsStopwatch>(settings);
        return Unit2::createSaveOptions(formats->stopwatch, *application);
    }

    /// Shows the dialog with the stamps and, inside its exec(), calls `interact` once the dialog
    /// is the active window. Whatever is still up afterwards is closed, so that a failed check
    /// cannot leave the test waiting. False if the dialog never became active.
    bool runModal(TfrmSaveOptions *dialog, const std::function<void()> &interact,
                  const QString &start = StartStamp, const QString &end = EndStamp)
    {
        bool active = false;
        whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &shown) {
            active = &shown == dialog && becomesActive(dialog);
            if (active)
                interact();
            if (dialog->isVisible())
                dialog->close();
        });
        dialog->ShowSaveOptions(start, end);
        return active;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cases here read the toolkit's message box; Windows gets the system's in its place.
        SystemMessageBox::useToolkitBoxes();
        watchdog.setSingleShot(true);
        watchdog.setInterval(20000);
        connect(&watchdog, &QTimer::timeout, this, [this] {
            stranded = true;
            closeModalWindows();
        });
    }

    void init()
    {
        Unit1::stopwatch() = Stopwatch(Unit1::clockTexts());
        application.emplace(QStringLiteral("Elapsed: 00:01:02"));
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        previousCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
        pending = std::make_unique<QObject>();
        stranded = false;
        watchdog.start();
    }

    void cleanup()
    {
        watchdog.stop();
        pending.reset();
        delete Unit2::frmSaveOptions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
        formats.reset();
        QDir::setCurrent(previousCurrent);
        folder.reset();
        QVERIFY2(!stranded, "a modal window stayed open; the watchdog closed it");
    }

    void newDialogOpensOnTheFileName()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QCOMPARE(Unit2::frmSaveOptions(), dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Options"));
        // The layout's size, taller where Windows' face needs taller fields.
        QCOMPARE(dialog->width(), 302);
        if (onWindows())
            QVERIFY(dialog->height() >= 183);
        else
            QCOMPARE(dialog->height(), 183);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        // The face the text is drawn in: the layout's face, where installed, or its stand-in.
        // On Windows 8 points of its bitmap face, elsewhere 11 pixels of the stand-in.
        if (onWindows()) {
            QCOMPARE(QFontInfo(dialog->font()).family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(dialog->font().pointSize(), 8);
        } else {
            QCOMPARE(QFontInfo(dialog->font()).family(), QStringLiteral("Carlito"));
            QCOMPARE(dialog->font().pixelSize(), 11);
        }

        QCOMPARE(dialog->txtfilename->text(), DefaultName);
        QCOMPARE(dialog->txtprojectname->text(), DefaultProject);
        QCOMPARE(dialog->txtcomment->text(), DefaultComment);
        QVERIFY(dialog->BitBtn1->isDefault());
        QVERIFY(!dialog->BitBtn1->isEnabled());

        QVERIFY(runModal(dialog, [&] {
            QCOMPARE(focused(), dialog->txtfilename);
            QVERIFY(wholeTextSelected(dialog->txtfilename));
            QCOMPARE(dialog->lblStart->text(), QStringLiteral("Started: ") + StartStamp);
            QCOMPARE(dialog->lblEnd->text(), QStringLiteral("Ended: ") + EndStamp);
            // Sized to the stamps, which are far longer than the layout's texts.
            for (QLabel *label : {dialog->lblStart, dialog->lblEnd})
                QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        }));
    }

    void stampsReadLeftToRight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");

        // Arabic dates carry right-to-left marks: d<RLM>/M<RLM>/yyyy.
        QTest::newRow("ar_EG, afternoon") << "ar_EG" << QTime(22, 59, 59);
        QTest::newRow("ar_EG, morning") << "ar_EG" << QTime(9, 5, 7);
        QTest::newRow("en_US") << "en_US" << QTime(22, 59, 59);
    }
    void stampsReadLeftToRight()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, time);

        const QString stamp = stampIn(locale, time);
        QString shown;
        if (locale.startsWith(QLatin1String("ar"))) // the fault this guards against shows here
            QVERIFY2(!readsLeftToRight(stamp, QFont(), &shown), qPrintable(shown));

        TfrmSaveOptions *dialog = dialogFor(formatsOf(locale));
        QVERIFY(runModal(
            dialog,
            [&] {
                for (QLabel *label : {dialog->lblStart, dialog->lblEnd}) {
                    QCOMPARE(label->layoutDirection(), Qt::LeftToRight);
                    QVERIFY2(readsLeftToRight(label->text(), label->font(), &shown),
                             qPrintable(shown));
                    QVERIFY(label->text().endsWith(shownLeftToRight(stamp)));
                }
                type(QStringLiteral("ar.txt"));
                press(Qt::Key_Return);
            },
            stamp, stamp));
        // The log keeps the stamps as the locale wrote them.
        const QByteArray log = readAll(inFolder(QStringLiteral("ar.txt")));
        for (const char *line : {"Started: ", "Ended: "})
            QVERIFY(
                log.contains((QLatin1String(line) + stamp + QStringLiteral("\r\n")).toLocal8Bit()));
    }

    void browseButtonIsSpokenBrowse()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(dialog->Button1);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Browse"));
        QCOMPARE(dialog->Button1->text(), QStringLiteral("..."));
    }

    void sizeFollowsTheLocaleNotTheHour_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shortDate");       // empty: the locale's own
        QTest::addColumn<StampRoom>("room");          // in the stand-in face
        QTest::addColumn<StampRoom>("roomOnWindows"); // in Windows' bitmap face

        const QString own;
        // Windows' bitmap face is wider: there "10:59:59 PM" reaches under Save.
        QTest::newRow("en_US: beside Save, below it in Windows' face")
            << "en_US" << own << StampRoom::Beside << StampRoom::Below;
        QTest::newRow("en_GB: beside Save")
            << "en_GB" << own << StampRoom::Beside << StampRoom::Beside;
        QTest::newRow("de_DE: beside Save")
            << "de_DE" << own << StampRoom::Beside << StampRoom::Beside;
        // Its morning is "hengihengi", its afternoon "efiafi": the morning's stamps are too wide.
        QTest::newRow("to_TO: below Save, morning and afternoon")
            << "to_TO" << own << StampRoom::Below << StampRoom::Below;
        QTest::newRow("en_CA: a.m. and p.m. too wide, below Save")
            << "en_CA" << own << StampRoom::Below << StampRoom::Below;
        // Windows' own en-US settings write four-digit years.
        QTest::newRow("en_US with four-digit years: below Save")
            << "en_US" << QStringLiteral("M/d/yyyy") << StampRoom::Below << StampRoom::Below;
    }

    void sizeFollowsTheLocaleNotTheHour()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shortDate);
        QFETCH(StampRoom, room);
        QFETCH(StampRoom, roomOnWindows);
        if (onWindows())
            room = roomOnWindows;
        TfrmSaveOptions *dialog = dialogFor(formatsOf(locale, shortDate));
        const ClockTexts &texts = formats->texts;
        const QDate day(2026, 12, 28);
        const QString beforeNoon = texts.stamp(day, QTime(11, 59, 59));
        const QString noon = texts.stamp(day, QTime(12, 0, 0));

        // Shown by Save Log before the first stop, then again by Exit, across noon.
        QList<QRect> saves;
        QList<QSize> sizes;
        const QList<QPair<QString, QString>> shows{
            {beforeNoon, QString()}, {beforeNoon, noon}, {noon, noon}};
        for (const auto &[start, end] : shows) {
            QVERIFY(runModal(
                dialog,
                [&] {
                    const QRect save = dialog->BitBtn1->geometry();
                    saves.append(save);
                    sizes.append(dialog->size());
                    const bool beside = save.top() <= dialog->lblEnd->geometry().bottom();
                    QCOMPARE(beside, room == StampRoom::Beside);
                    const QList<QPair<QLabel *, QString>> lines{
                        {dialog->lblStart, QStringLiteral("Started: ") + start},
                        {dialog->lblEnd, QStringLiteral("Ended: ") + end}};
                    for (const auto &[label, line] : lines) {
                        // Whole, within the label, clear of Save and of the frames' right edge.
                        QCOMPARE(label->text(), shownLeftToRight(line));
                        QVERIFY(label->toolTip().isEmpty());
                        const int ink = inkEnd(label->font(), label->text());
                        const QString seen =
                            label->text() + QStringLiteral(": ") + QString::number(ink);
                        QVERIFY2(ink <= label->width(), qPrintable(seen));
                        QVERIFY2(!beside || label->x() + ink <= save.left(), qPrintable(seen));
                        QVERIFY2(label->x() + ink <= dialog->GroupBox1->geometry().right() + 1,
                                 qPrintable(seen));
                        QVERIFY(!label->geometry().intersects(save));
                    }
                },
                start, end));
        }
        // One size and one place of Save for every stamp.
        QCOMPARE(saves.size(), shows.size());
        for (qsizetype i = 1; i < shows.size(); ++i) {
            QCOMPARE(saves[i], saves[0]);
            QCOMPARE(sizes[i], sizes[0]);
        }

        const QRect save = saves[0];
        if (room == StampRoom::Beside) {
            QCOMPARE(save.x(), SaveLeft);
            if (!onWindows()) {
                QCOMPARE(save, QRect(214, 152, 75, 25));
                QCOMPARE(sizes[0], QSize(302, 183));
            }
            return;
        }
        // Below the stamps, with the layout's margin of six pixels above and below it.
        QCOMPARE(save.top(), dialog->lblEnd->geometry().bottom() + 1 + 6);
        QCOMPARE(sizes[0].height(), save.bottom() + 1 + 6);
        // Grown only because some stamp of the locale would reach under Save where the layout
        // puts it.
        int reach = 0;
        for (int hour = 0; hour < 24; ++hour) {
            const QString line =
                QStringLiteral("Started: ") + texts.stamp(day, QTime(hour, 59, 59));
            reach = qMax(reach, inkEnd(dialog->lblStart->font(), shownLeftToRight(line)));
        }
        QVERIFY2(dialog->lblStart->x() + reach > SaveLeft, qPrintable(QString::number(reach)));
    }

    void everyDayOfTheYearFits_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shortDate"); // empty: the locale's own

        const QString own;
        QTest::newRow("en_US") << "en_US" << own;
        QTest::newRow("de_DE") << "de_DE" << own;
        // Windows lets a short date carry names, whose widths differ from month to month and
        // from day to day.
        QTest::newRow("en_US, month names") << "en_US" << QStringLiteral("MMMM d, yy");
        QTest::newRow("en_GB, weekday and month names")
            << "en_GB" << QStringLiteral("ddd d MMM yy");
    }

    void everyDayOfTheYearFits()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shortDate);
        TfrmSaveOptions *dialog = dialogFor(formatsOf(locale, shortDate));
        const QFont font = dialog->lblStart->font();
        const QRect save = dialog->BitBtn1->geometry();
        const QSize size = dialog->size();
        const bool beside = save.top() <= dialog->lblEnd->geometry().bottom();
        for (int month = 1; month <= 12; ++month) {
            // The month's widest stamp: a week holds every weekday.
            QString widest;
            for (int day = 22; day <= 28; ++day) {
                for (const QTime &time : {QTime(10, 58, 58), QTime(22, 58, 58)}) {
                    const QString stamp = formats->texts.stamp(QDate(2026, month, day), time);
                    const QString line = shownLeftToRight(QStringLiteral("Started: ") + stamp);
                    if (widest.isEmpty() ||
                        inkEnd(font, line) >
                            inkEnd(font, shownLeftToRight(QStringLiteral("Started: ") + widest)))
                        widest = stamp;
                }
            }
            QVERIFY(runModal(
                dialog,
                [&] {
                    QCOMPARE(dialog->BitBtn1->geometry(), save);
                    QCOMPARE(dialog->size(), size);
                    const QLabel *label = dialog->lblStart;
                    QCOMPARE(label->text(), shownLeftToRight(QStringLiteral("Started: ") + widest));
                    const int ink = inkEnd(font, label->text());
                    QVERIFY2(ink <= label->width(), qPrintable(label->text()));
                    QVERIFY2(!beside || label->x() + ink <= save.left(), qPrintable(label->text()));
                },
                widest, widest));
        }
    }

    void lettersDecideNotTheirAdvance()
    {
        // A designator set with blanks after it, as Windows lets a user type one: its advance
        // reaches under Save, its letters end where the plain one's do.
        // Short enough to stand beside Save in either face.
        RegionalSettings settings = formatsOf(QStringLiteral("en_US"), QStringLiteral("M/d"));
        settings.amText = QStringLiteral("A");
        settings.pmText = QStringLiteral("P");
        const QString line =
            QStringLiteral("Started: ") +
            FormatsStopwatch(settings).texts.stamp(QDate(2026, 12, 28), QTime(22, 59, 59));
        const QFontMetrics metrics(textFont());
        const int gap = SaveLeft - 13;
        QVERIFY(inkEnd(textFont(), line) <= gap);
        QString blanks;
        while (metrics.horizontalAdvance(line + blanks) <= gap)
            blanks += u' ';
        settings.amText += blanks;
        settings.pmText += blanks;

        TfrmSaveOptions *dialog = dialogFor(settings);
        const QString stamp = formats->texts.stamp(QDate(2026, 12, 28), QTime(22, 59, 59));
        QVERIFY(runModal(
            dialog,
            [&] {
                const QRect save = dialog->BitBtn1->geometry();
                QVERIFY(save.top() <= dialog->lblEnd->geometry().bottom());
                QCOMPARE(save.left(), SaveLeft);
                QCOMPARE(dialog->lblStart->text(), QStringLiteral("Started: ") + stamp);
                QVERIFY(!dialog->lblStart->geometry().intersects(save));
            },
            stamp, stamp));
    }

    void noStampCutWhereTheDialogHasRoom()
    {
        // Every locale at the hours whose stamps differ most: past midnight, the last second of
        // the morning, noon and late evening, on a day with two-digit days and months. The
        // longer line starts at midnight and at noon, which give both designators.
        const QDate day(2026, 12, 28);
        const QList<QPair<QTime, QTime>> shows{{QTime(0, 59, 59), QTime(11, 59, 59)},
                                               {QTime(12, 0, 0), QTime(22, 58, 58)}};
        QSet<QString> seen;
        QStringList faults;
        int besideSave = 0;
        int belowSave = 0;
        for (const QLocale &locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            if (seen.contains(locale.name()))
                continue;
            seen.insert(locale.name());
            TfrmSaveOptions *dialog = dialogFor(RegionalSettings::fromLocale(locale));
            // Laid out and filled as on the screen, without the cost of a window on it: under
            // Wine, a real one for each of these shows would take a minute.
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            const QRect save = dialog->BitBtn1->geometry();
            const QSize size = dialog->size();
            const bool beside = save.top() <= dialog->lblEnd->geometry().bottom();
            ++(beside ? besideSave : belowSave);
            const auto fault = [&](const QString &what) {
                faults.append(locale.name() + QStringLiteral(": ") + what);
            };
            for (const auto &[started, ended] : shows) {
                const QString start = formats->texts.stamp(day, started);
                const QString end = formats->texts.stamp(day, ended);
                QTimer::singleShot(0, dialog, [&] {
                    if (dialog->BitBtn1->geometry() != save || dialog->size() != size)
                        fault(QStringLiteral("the dialog changed at ") + started.toString());
                    const QList<QPair<QLabel *, QString>> lines{
                        {dialog->lblStart, QStringLiteral("Started: ") + start},
                        {dialog->lblEnd, QStringLiteral("Ended: ") + end}};
                    for (const auto &[label, line] : lines) {
                        const QString whole = shownLeftToRight(line);
                        const int ink = inkEnd(label->font(), label->text());
                        // Only a stamp wider than even the widened dialog may be cut.
                        if (label->text() != whole &&
                            (size.width() < 2 * 302 || label->toolTip() != whole))
                            fault(QStringLiteral("cut: ") + label->text());
                        if (ink > label->width() || (beside && label->x() + ink > save.left()))
                            fault(label->text() + QStringLiteral(" is drawn to ") +
                                  QString::number(label->x() + ink));
                    }
                    dialog->reject();
                });
                dialog->ShowSaveOptions(start, end);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // Both layouts were met.
        QVERIFY(besideSave > 100);
        QVERIFY(belowSave > 10);
    }

    void aShortenedStampIsSavedWhole()
    {
        // Wider than any stamp of the formats the dialog was made for: as after a change of
        // the regional settings while the program runs.
        const QString start = QStringLiteral("Date: 2026. 12. 22. Time: ") + QString(120, u'x');
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(
            dialog,
            [&] {
                QLabel *label = dialog->lblStart;
                QVERIFY(label->text().endsWith(QChar(0x2026)));
                QVERIFY(label->text().startsWith(QStringLiteral("Started: Date: 2026. 12. 22.")));
                QCOMPARE(label->toolTip(), QStringLiteral("Started: ") + start);
                QCOMPARE(label->accessibleName(), QStringLiteral("Started: ") + start);
                const int ink = inkEnd(label->font(), label->text());
                QVERIFY(ink <= label->width());
                if (dialog->BitBtn1->y() <= dialog->lblEnd->geometry().bottom())
                    QVERIFY(label->x() + ink <= dialog->BitBtn1->x());
                QCOMPARE(dialog->lblEnd->text(), QStringLiteral("Ended: ") + EndStamp);
                type(QStringLiteral("long.txt"));
                QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            },
            start));
        QVERIFY(QString::fromLatin1(readAll(inFolder(QStringLiteral("long.txt"))))
                    .contains(QStringLiteral("\r\nStarted: ") + start + QStringLiteral("\r\n")));
    }

    void groupCaptionSitsOnTheFrame()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] {
            // The whole dialog, so that the edit's own border is in the picture too.
            const QImage picture = dialog->grab().toImage();
            QCOMPARE(picture.devicePixelRatio(), 1.0);
            const QColor background = dialog->palette().color(QPalette::Window);
            const QPoint group = dialog->GroupBox1->pos();
            const auto ink = [&](int x, int y) {
                return picture.pixelColor(group + QPoint(x, y)) != background;
            };

            // The top line, well right of the caption.
            int line = 0;
            while (line < 45 && !ink(200, line))
                ++line;
            // The caption's letters, from their top row to their bottom row.
            int top = -1, bottom = -1;
            for (int y = 0; y < 16; ++y)
                for (int x = 10; x < 60; ++x)
                    if (ink(x, y) && y != line && y != line + 1) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
            const QString seen = QStringLiteral("frame line %1, caption rows %2 to %3")
                                     .arg(line)
                                     .arg(top)
                                     .arg(bottom);
            QVERIFY2(top >= 0 && top < line && line < bottom, qPrintable(seen));
            QVERIFY2(qAbs(2 * line - (top + bottom)) <= 3, qPrintable(seen));
            // Broken where the caption stands, and down both sides to the bottom.
            QVERIFY2(!ink(6, line), qPrintable(seen));
            const QSize frame = dialog->GroupBox1->size();
            QVERIFY(ink(0, 30) && ink(frame.width() - 1, 30) && ink(100, frame.height() - 2));
            // The children stand inside, below the line with room to spare.
            QVERIFY2(dialog->txtfilename->y() > line + 4, qPrintable(seen));
            QVERIFY2(dialog->Button1->y() > line + 4, qPrintable(seen));
            QVERIFY(ink(100, dialog->txtfilename->y())); // the edit's top border is drawn
            QVERIFY(!ink(100, dialog->txtfilename->y() - 2));
        }));
    }

    void saveGlyphsShowThroughTheirBackground()
    {
        const QIcon glyph =
            Unit2::createSaveOptions(Unit1::stopwatch(), *application)->BitBtn1->icon();
        const QImage normal = glyph.pixmap(QSize(18, 18), 1.0, QIcon::Normal).toImage();
        const QImage disabled = glyph.pixmap(QSize(18, 18), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(18, 18));
        QCOMPARE(disabled.size(), QSize(18, 18));
        // (0, 17) is background; (7, 14) is the tip of the check, whose outline is hollow
        // inside: (8, 14) when disabled.
        QCOMPARE(normal.pixelColor(0, 17).alpha(), 0);
        QCOMPARE(disabled.pixelColor(0, 17).alpha(), 0);
        QCOMPARE(normal.pixelColor(7, 14), QColor(0x00, 0x80, 0x00));
        QCOMPARE(disabled.pixelColor(7, 14), QColor(0x80, 0x80, 0x80));
        QCOMPARE(disabled.pixelColor(8, 14).alpha(), 0);
        QCOMPARE(disabled.pixelColor(9, 14), QColor(0xFF, 0xFF, 0xFF));
    }

    void editingTheFileName_data()
    {
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saveEnabled");

        const auto keys =
            [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
                QTestEventList events;
                for (const auto &[key, modifiers] : list)
                    events.addKeyClick(key, modifiers);
                return events;
            };
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

        // clang-format off
        QTest::newRow("a typed character replaces the selected name")
                                                                 << keys({{Qt::Key_A, none}}) << "a" << true;
        QTest::newRow("deleting that character leaves no name")  << keys({{Qt::Key_A, none}, {Qt::Key_Backspace, none}})
                                                                 << "" << false;
        QTest::newRow("Delete on the selected name")             << keys({{Qt::Key_Delete, none}}) << "" << false;
        QTest::newRow("a blank is a name")                       << keys({{Qt::Key_Space, none}}) << " " << true;
        QTest::newRow("cutting the whole name")                  << keys({{Qt::Key_X, ctrl}}) << "" << false;
        QTest::newRow("pasting it back")                         << keys({{Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}})
                                                                 << DefaultName << true;
        QTest::newRow("undoing the deletion")                    << keys({{Qt::Key_Delete, none}, {Qt::Key_Z, ctrl}})
                                                                 << DefaultName << true;
        QTest::newRow("moving the caret is no change")           << keys({{Qt::Key_End, none}, {Qt::Key_Home, none}})
                                                                 << DefaultName << false;
        // clang-format on
    }

    void editingTheFileName()
    {
        QFETCH(QTestEventList, events);
        QFETCH(QString, text);
        QFETCH(bool, saveEnabled);

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] {
            QCOMPARE(focused(), dialog->txtfilename);
            events.simulate(dialog->txtfilename);
            QCOMPARE(dialog->txtfilename->text(), text);
            QCOMPARE(dialog->BitBtn1->isEnabled(), saveEnabled);
        }));
    }

    void clickPlacesTheCaret()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] {
            QLineEdit *name = dialog->txtfilename;
            QTest::mouseClick(name, Qt::LeftButton, {},
                              QPoint(name->width() - 4, name->height() / 2));
            QVERIFY(!name->hasSelectedText());
            QCOMPARE(name->cursorPosition(), DefaultName.size());
            type(QStringLiteral("x"));
            QCOMPARE(name->text(), DefaultName + QLatin1Char('x'));
            press(Qt::Key_Backspace);
            QCOMPARE(name->text(), DefaultName);
            QVERIFY(dialog->BitBtn1->isEnabled());

            // Into another field by a click: the caret goes where the click was, nothing selected.
            QLineEdit *comment = dialog->txtcomment;
            const int middle = comment->fontMetrics().horizontalAdvance(DefaultComment) / 2;
            QTest::mouseClick(comment, Qt::LeftButton, {}, QPoint(middle, comment->height() / 2));
            QCOMPARE(focused(), comment);
            QVERIFY(!comment->hasSelectedText());
            QVERIFY(comment->cursorPosition() > 0);
            QVERIFY(comment->cursorPosition() < DefaultComment.size());
        }));
    }

    void tabOrder_data()
    {
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QStringList>("visits");

        // clang-format off
        QTest::newRow("Tab, Save disabled")       << false << false
            << names("Button1 txtprojectname txtcomment txtfilename");
        QTest::newRow("Tab, Save enabled")        << true  << false
            << names("Button1 txtprojectname txtcomment BitBtn1 txtfilename");
        QTest::newRow("Shift+Tab, Save disabled") << false << true
            << names("txtcomment txtprojectname Button1 txtfilename");
        QTest::newRow("Shift+Tab, Save enabled")  << true  << true
            << names("BitBtn1 txtcomment txtprojectname Button1 txtfilename");
        // clang-format on
    }

    void tabOrder()
    {
        QFETCH(bool, saveEnabled);
        QFETCH(bool, backwards);
        QFETCH(QStringList, visits);

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        if (saveEnabled)
            dialog->txtfilename->setText(QStringLiteral("tabbing.txt"));
        QCOMPARE(dialog->BitBtn1->isEnabled(), saveEnabled);
        QVERIFY(runModal(dialog, [&] {
            QCOMPARE(focused(), dialog->txtfilename);
            QStringList seen;
            for (int i = 0; i < visits.size(); ++i) {
                if (backwards)
                    press(Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    press(Qt::Key_Tab);
                QString visit = focusedName();
                // A text field entered by the keyboard has its whole text selected.
                if (auto *field = qobject_cast<QLineEdit *>(focused());
                    field && !wholeTextSelected(field))
                    visit += QStringLiteral(" (not all selected)");
                seen << visit;
            }
            QCOMPARE(seen, visits);
        }));
    }

    void enterInATextField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("nameChanged");

        for (const char *field : {"txtfilename", "txtprojectname", "txtcomment"}) {
            QTest::addRow("%s, name unchanged: nothing saved", field)
                << QString::fromLatin1(field) << false;
            QTest::addRow("%s, name changed: saved", field) << QString::fromLatin1(field) << true;
        }
    }

    void enterInATextField()
    {
        QFETCH(QString, field);
        QFETCH(bool, nameChanged);

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        bool stillOpen = true;
        QVERIFY(runModal(dialog, [&] {
            if (nameChanged)
                type(QStringLiteral("entered.txt"));
            QVERIFY(tabTo(dialog->findChild<QLineEdit *>(field)));
            press(Qt::Key_Return);
            stillOpen = dialog->isVisible();
        }));
        QCOMPARE(stillOpen, !nameChanged);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), nameChanged ? 1 : 0);
        QCOMPARE(filesInFolder(), nameChanged ? names("entered.txt") : QStringList());
    }

    void escapeKeepsItOpenCloseBoxSavesNothing()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] {
            type(QStringLiteral("kept.txt"));
            QVERIFY(dialog->BitBtn1->isEnabled());
            for (QWidget *control : {static_cast<QWidget *>(dialog->txtfilename),
                                     static_cast<QWidget *>(dialog->Button1),
                                     static_cast<QWidget *>(dialog->txtcomment)}) {
                QVERIFY(tabTo(control));
                press(Qt::Key_Escape);
                QVERIFY2(dialog->isVisible(), qPrintable(control->objectName()));
            }
            QCOMPARE(dialog->txtfilename->text(), QStringLiteral("kept.txt"));
            dialog->close();
            QVERIFY(!dialog->isVisible());
        }));
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
        QVERIFY(filesInFolder().isEmpty());
    }

    void showAgainKeepsPlaceAndFocus()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        const QPoint screenCentre = dialog->screen()->availableGeometry().center();
        const QPoint leftAt(17, 23);
        QVERIFY(runModal(dialog, [&] {
            QVERIFY((dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 1);
            // Where a user's drag would leave it: the window system moves it, not the program.
            dialog->windowHandle()->setFramePosition(leftAt);
            QTRY_COMPARE(dialog->pos(), leftAt);
            QVERIFY(tabTo(dialog->txtcomment));
            type(QStringLiteral("half done"));
        }));
        QVERIFY(runModal(
            dialog,
            [&] {
                QCOMPARE(dialog->pos(), leftAt);
                QCOMPARE(focused(), dialog->txtcomment);
                QCOMPARE(dialog->txtcomment->text(), QStringLiteral("half done"));
                QCOMPARE(dialog->lblStart->text(), QStringLiteral("Started: second start"));
                QCOMPARE(dialog->lblEnd->text(), QStringLiteral("Ended: second stop"));
            },
            QStringLiteral("second start"), QStringLiteral("second stop")));
    }

    void browseProposesTheNextLogName_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("proposal");

        QTest::newRow("no log saved yet") << 0 << "0000.txt";
        QTest::newRow("two logs saved") << 2 << "0002.txt";
        QTest::newRow("ten logs saved: the prefix stays three zeros") << 10 << "00010.txt";
    }

    void browseProposesTheNextLogName()
    {
        QFETCH(int, saved);
        QFETCH(QString, proposal);

        for (int i = 0; i < saved; ++i)
            Unit1::stopwatch().CountSavedLog();
        QString proposed;
        QString directory;
        const auto came = answerFileDialog(pending.get(), QString(), [&](QFileDialog &files) {
            proposed = QFileInfo(files.selectedFiles().value(0)).fileName();
            directory = files.directory().canonicalPath();
        });
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }));
        QVERIFY(*came);
        QCOMPARE(proposed, proposal);
        QCOMPARE(directory, QDir(folder->path()).canonicalPath());
    }

    void browseStartsInTheCurrentFolder_data()
    {
        QTest::addColumn<QByteArray>("current"); // made in the folder; empty: the folder itself
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("inHome");
        QTest::addColumn<QByteArray>("planted"); // a folder someone else made beside it

        QTest::newRow("the current folder") << QByteArray() << false << false << QByteArray();
        QTest::newRow("a current folder that was removed: home")
            << QByteArray("gone") << true << true << QByteArray();
        QTest::newRow("a current folder whose name is not text: home")
            << QByteArray("not \xff text") << false << true << QByteArray();
        // The name as text holds U+FFFD where the byte was; as a path, that names this folder.
        QTest::newRow("not text, beside the folder its text would name: home")
            << QByteArray("not \xff text") << false << true << QByteArray("not \xef\xbf\xbd text");
    }

    void browseStartsInTheCurrentFolder()
    {
        QFETCH(QByteArray, current);
        QFETCH(bool, removed);
        QFETCH(bool, inHome);
        QFETCH(QByteArray, planted);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", previousHome);
            QDir::setCurrent(folder->path());
        });
        if (inHome && QDir::homePath() != QDir(home.path()).absolutePath())
            QSKIP("This system names the home folder by the user's profile, not by HOME");
        // Raw bytes: a name that is not text cannot be made from a QString.
        const QByteArray made = QFile::encodeName(folder->path()) + '/' + current;
        const QByteArray other = QFile::encodeName(folder->path()) + '/' + planted;
        if (!planted.isEmpty())
            QVERIFY(makeFolder(other));
        const auto unplant = qScopeGuard([&] {
            if (!planted.isEmpty())
                removeFolder(other);
        });
        if (!current.isEmpty()) {
            QVERIFY(makeFolder(made));
            QVERIFY(enterFolder(made));
        }
        const auto unmake = qScopeGuard([&] {
            if (!current.isEmpty() && !removed)
                removeFolder(made);
        });
        if (removed)
            QVERIFY(removeFolder(made));

        QString directory;
        QString proposed;
        const auto came = answerFileDialog(pending.get(), QString(), [&](QFileDialog &files) {
            directory = files.directory().absolutePath();
            proposed = files.selectedFiles().value(0);
        });
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }));
        QVERIFY(*came);
        const QString expected = inHome ? home.path() : folder->path();
        QCOMPARE(directory, expected);
        QCOMPARE(proposed, expected + QStringLiteral("/0000.txt"));
    }

    void browseListsOnlyNamesItCanTellApart_data()
    {
        QTest::addColumn<QByteArrayList>("made"); // raw bytes: a name need not be text
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("a folder whose name is not text")
            << QByteArrayList{"plain", "not \xff text"} << QStringList{QStringLiteral("plain")};
        // Read as text, both have the one name; either could be taken for the other.
        QTest::newRow("beside the folder its text would name")
            << QByteArrayList{"plain", "not \xff text", "not \xef\xbf\xbd text"}
            << QStringList{QStringLiteral("plain")};
    }

    void browseListsOnlyNamesItCanTellApart()
    {
        QFETCH(QByteArrayList, made);
        QFETCH(QStringList, listed);
        if (onWindows())
            QSKIP("Windows names are always text: a name needs no stand-in there");

        const QByteArray names = QFile::encodeName(folder->path()) + "/names";
        QVERIFY(makeFolder(names));
        for (const QByteArray &name : std::as_const(made))
            QVERIFY(makeFolder(names + '/' + name));
        const auto unmake = qScopeGuard([&] {
            for (const QByteArray &name : std::as_const(made))
                removeFolder(names + '/' + name);
            removeFolder(names);
        });
        QStringList shown;
        bool loaded = false;
        const auto came = answerFileDialog(pending.get(), QString(), [&](QFileDialog &dialog) {
            auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
            const auto *files = dialog.findChild<QFileSystemModel *>();
            if (!view || !files)
                return;
            // The folder is read in the background; what is shown is known once it is read.
            QSignalSpy read(files, &QFileSystemModel::directoryLoaded);
            dialog.setDirectory(QFile::decodeName(names));
            const QString path = dialog.directory().absolutePath();
            QDeadlineTimer deadline(10000);
            while (!read.contains(QVariantList{path}) && !deadline.hasExpired())
                QTest::qWait(20);
            loaded = read.contains(QVariantList{path});
            const QAbstractItemModel &model = *view->model();
            for (int row = 0; row < model.rowCount(view->rootIndex()); ++row)
                shown.append(model.index(row, 0, view->rootIndex()).data().toString());
            shown.sort();
        });
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }));
        QVERIFY(*came);
        QVERIFY(loaded);
        QCOMPARE(shown, listed);
    }

    void browseAnswer_data()
    {
        QTest::addColumn<QString>("answer"); // empty: cancelled
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saveEnabled");

        const QString chosen = QDir(QDir::tempPath()).filePath(QStringLiteral("logs/chosen.txt"));
        QTest::newRow("cancelled: nothing changes") << QString() << DefaultName << false;
        // As the system writes paths: a user of Windows reads backslashes.
        QTest::newRow("a chosen path goes into the field")
            << chosen << QDir::toNativeSeparators(chosen) << true;
    }

    void browseAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(bool, saveEnabled);

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QSignalSpy changes(dialog->txtfilename, &QLineEdit::textChanged);
        QVERIFY(runModal(dialog, [&] {
            // The same answer twice: the second puts in the text the field holds, no change.
            for (int browse = 0; browse < 2; ++browse) {
                const auto came = answerFileDialog(pending.get(), answer);
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
                QVERIFY(*came);
                QCOMPARE(dialog->txtfilename->text(), text);
                QCOMPARE(dialog->BitBtn1->isEnabled(), saveEnabled);
                QCOMPARE(changes.count(), answer.isEmpty() ? 0 : 1);
            }
        }));
        QVERIFY(filesInFolder().isEmpty());
    }

    void enterOnTheBrowseButtonBrowses()
    {
        // A second file dialog would wait for an answer that never comes, till the watchdog.
        int asked = 0;
        answerFileDialog(pending.get(), QString(), [&](QFileDialog &) { ++asked; });
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        bool savedAfterwards = false;
        QVERIFY(runModal(dialog, [&] {
            type(QStringLiteral("browsed.txt"));
            QVERIFY(tabTo(dialog->Button1));
            press(Qt::Key_Return);
            QCOMPARE(asked, 1);
            QVERIFY(dialog->isVisible());
            // The keys go on to the dialog once it is active again. A desktop gives it back its
            // activation when the chooser closes; the offscreen platform leaves that to us.
            dialog->activateWindow();
            QVERIFY(becomesActive(dialog));
            QVERIFY(filesInFolder().isEmpty());
            // Away from the browse button, Enter is Save again.
            QVERIFY(tabTo(dialog->txtprojectname));
            press(Qt::Key_Return);
            savedAfterwards = !dialog->isVisible();
        }));
        QVERIFY(savedAfterwards);
        QCOMPARE(asked, 1);
        QCOMPARE(filesInFolder(), names("browsed.txt"));
    }

    void browseRunsAFileOpenDialogForANewName()
    {
        QString title;
        QStringList filters;
        QString selectedFilter;
        QFileDialog::FileMode mode = QFileDialog::Directory;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
        bool confirmsOverwrite = true;
        bool readOnly = true;
        QString suffix = QStringLiteral("<unset>");
        QString proposed;
        QString shownFilter;
        QStringList matching;
        const auto came = whenModal<QFileDialog>(pending.get(), [&](QFileDialog &files) {
            title = files.windowTitle();
            filters = files.nameFilters();
            selectedFilter = files.selectedNameFilter();
            if (auto *combo = files.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
                shownFilter = combo->currentText();
            if (auto *model = files.findChild<QFileSystemModel *>())
                matching = model->nameFilters();
            mode = files.fileMode();
            acceptMode = files.acceptMode();
            confirmsOverwrite = !files.testOption(QFileDialog::DontConfirmOverwrite);
            readOnly = files.testOption(QFileDialog::ReadOnly);
            suffix = files.defaultSuffix();
            proposed = files.selectedFiles().value(0);
            // As the Open button does: the proposed name does not exist yet.
            QMetaObject::invokeMethod(&files, "accept");
        });
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] {
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            QVERIFY(*came);
            QCOMPARE(dialog->txtfilename->text(), QDir::toNativeSeparators(proposed));
            QVERIFY(dialog->BitBtn1->isEnabled());
        }));
        QCOMPARE(title, QStringLiteral("Choose New TimeLog File"));
        QCOMPARE(filters, QStringList{QStringLiteral("Regular ASCII TXT (*.txt)")});
        QCOMPARE(selectedFilter, QStringLiteral("Regular ASCII TXT"));
        QCOMPARE(shownFilter, QStringLiteral("Regular ASCII TXT"));
        QCOMPARE(matching, QStringList{QStringLiteral("*.txt")});
        QCOMPARE(mode, QFileDialog::AnyFile);
        QCOMPARE(acceptMode, QFileDialog::AcceptOpen);
        QVERIFY(!confirmsOverwrite);
        QVERIFY(!readOnly);
        QCOMPARE(suffix, QString());
        QCOMPARE(QFileInfo(proposed).dir().canonicalPath(), QDir(folder->path()).canonicalPath());
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("0000.txt"));
        QVERIFY(filesInFolder().isEmpty());
    }

    void saveWritesTheLogAndCloses_data()
    {
        QTest::addColumn<QString>("typed"); // {folder} stands for the test's folder
        QTest::addColumn<QString>("written");

        QTest::newRow("a name relative to the current folder") << "weekend.txt"
                                                               << "weekend.txt";
        // Windows drops a name's trailing blank, as every program there does.
        QTest::newRow("blanks around the name are kept")
            << " weekend.txt " << (onWindows() ? " weekend.txt" : " weekend.txt ");
        QTest::newRow("an absolute path") << "{folder}/logs/weekend.txt"
                                          << "logs/weekend.txt";
        QTest::newRow("letters past ASCII") << QStringLiteral("Wochenende für Straße ✓.txt")
                                            << QStringLiteral("Wochenende für Straße ✓.txt");
    }

    void saveWritesTheLogAndCloses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        typed.replace(QStringLiteral("{folder}"), folder->path());
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("logs")));

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        bool closedBySave = false;
        QVERIFY(runModal(dialog, [&] {
            type(typed);
            QVERIFY(tabTo(dialog->txtprojectname));
            type(QStringLiteral("Night Shift"));
            press(Qt::Key_Tab);
            type(QStringLiteral("fixing the build"));
            // The title as it reads at Save, not when the dialog came up.
            application->setTitle(QStringLiteral("Elapsed: 01:30:15"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            closedBySave = !dialog->isVisible();
        }));
        QVERIFY(closedBySave);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);

        TimeLogRecord expected;
        expected.fileName = typed;
        expected.projectName = QStringLiteral("Night Shift");
        expected.startLine = QStringLiteral("Started: ") + StartStamp;
        expected.endLine = QStringLiteral("Ended: ") + EndStamp;
        expected.applicationTitle = QStringLiteral("Elapsed: 01:30:15");
        expected.comment = QStringLiteral("fixing the build");
        QCOMPARE(readAll(inFolder(written)), timeLogText(expected));
        const QStringList rest = filesInFolder();
        QCOMPARE(rest, written.contains(QLatin1Char('/')) ? QStringList() : QStringList{written});
    }

    void failedSaveShowsTheErrorAndStaysOpen()
    {
        const QString missing = inFolder(QStringLiteral("missing/x.txt"));
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        MessageBoxSeen error;
        std::shared_ptr<bool> came;
        bool savedOnRetry = false;
        QVERIFY(runModal(dialog, [&] {
            type(missing);
            QVERIFY(tabTo(dialog->txtprojectname));
            type(QStringLiteral("Kept Project"));
            came = answerMessageBox(pending.get(), error, clicking(QMessageBox::Ok));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            QVERIFY(*came);
            QVERIFY(dialog->isVisible());
            // The offscreen platform activates nothing when the box goes; a window manager would.
            dialog->activateWindow();
            QVERIFY(becomesActive(dialog));
            QCOMPARE(dialog->txtfilename->text(), missing);
            QCOMPARE(dialog->txtprojectname->text(), QStringLiteral("Kept Project"));
            QCOMPARE(dialog->txtcomment->text(), DefaultComment);
            QVERIFY(dialog->BitBtn1->isEnabled());
            QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);

            // Another try with a name that works.
            QVERIFY(tabTo(dialog->txtfilename));
            type(QStringLiteral("retry.txt"));
            press(Qt::Key_Return);
            savedOnRetry = !dialog->isVisible();
        }));
        // A name wider than half the screen (a long temporary folder) gets break places.
        QCOMPARE(error.text.remove(QChar(0x200B)),
                 QStringLiteral("Cannot create file ") + missing + QLatin1Char('.'));
        QCOMPARE(error.caption, QStringLiteral("Elapsed: 00:01:02"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QVERIFY(savedOnRetry);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
        QCOMPARE(filesInFolder(), names("retry.txt"));
    }

    /// A record as the dialog makes it from its defaults, the given name and comment, and the
    /// application title as it reads now.
    TimeLogRecord recordOf(const QString &fileName, const QString &comment) const
    {
        TimeLogRecord record;
        record.fileName = fileName;
        record.projectName = DefaultProject;
        record.startLine = QStringLiteral("Started: ") + StartStamp;
        record.endLine = QStringLiteral("Ended: ") + EndStamp;
        record.applicationTitle = application->title();
        record.comment = comment;
        return record;
    }

    /// A timer of the running test that calls `tick` every tenth of a second, never early, from
    /// the event loop: whatever it does happens only while the event loop runs.
    QTimer *everyTenth(const std::function<void()> &tick)
    {
        auto *timer = new QTimer(pending.get());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(100);
        connect(timer, &QTimer::timeout, timer, tick);
        return timer;
    }

    void slowReaderKeepsTheWindowsLive()
    {
#ifndef Q_OS_LINUX
        QSKIP("The slow reader is a Linux FIFO");
#else
        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Start1Click();
        SlowFifo fifo;
        const QString name = inFolder(QStringLiteral("slow.fifo"));
        QVERIFY(fifo.open(name));
        QString comment;
        TfrmSaveOptions *dialog = saveOptionsForSlowSave(fifo, *application, comment);

        QElapsedTimer sinceSave;
        const ProgressWatch progress(sinceSave);
        const PaintCount paints(form.surface());
        int ticks = 0;
        QSet<QString> counts, titles;
        QString progressText;
        int textWidth = 0, labelWidth = 0;
        QRect progressFrame, available;
        bool dialogUnder = false;
        QTimer *reader = everyTenth([&] {
            fifo.take();
            ++ticks;
            counts.insert(form.Label3->text());
            titles.insert(form.windowTitle());
            QWidget *shown = progressOver(dialog);
            if (!shown || !progressText.isEmpty())
                return;
            const auto *text = shown->findChild<QLabel *>(QStringLiteral("savingText"));
            progressText = text ? text->text() : QStringLiteral("<no text>");
            textWidth = text ? text->fontMetrics().horizontalAdvance(progressText) : -1;
            labelWidth = text ? text->contentsRect().width() : 0;
            progressFrame = shown->frameGeometry();
            available = shown->screen()->availableGeometry();
            dialogUnder = dialog->isVisible();
        });
        TimeLogRecord expected;
        qint64 took = -1;
        int paintsWhileSaving = 0;
        bool closed = false;
        bool progressLeft = true;
        QVERIFY(runModal(dialog, [&] {
            dialog->txtfilename->setText(name);
            expected = recordOf(name, comment);
            const int paintsBefore = paints.count;
            sinceSave.start();
            reader->start();
            dialog->BitBtn1->click();
            took = sinceSave.elapsed();
            reader->stop();
            paintsWhileSaving = paints.count - paintsBefore;
            closed = !dialog->isVisible();
            progressLeft = dialog->findChild<QWidget *>(QStringLiteral("saveProgress"));
        }));
        fifo.drain();
        QVERIFY2(took > ProgressDelayMs, qPrintable(QString::number(took)));

        // The event loop ran all along: the test's own timer, the count, the clock, the paint.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY2(counts.size() >= 2, qPrintable(QStringList(counts.values()).join(u',')));
        QVERIFY2(titles.size() >= 2, qPrintable(QStringList(titles.values()).join(u',')));
        QVERIFY(paintsWhileSaving > 0);

        // Shown two seconds in, once, over the dialog, and gone with the save.
        QVERIFY2(progress.shown >= ProgressDelayMs, qPrintable(QString::number(progress.shown)));
        QCOMPARE(progress.shows, 1);
        QVERIFY(dialogUnder);
        QVERIFY2(progress.gone >= progress.shown && progress.gone <= took,
                 qPrintable(QStringLiteral("gone at %1 of %2").arg(progress.gone).arg(took)));
        QVERIFY(!progressLeft);
        // The name cut in its middle if it must, its end kept; whole in its label and window.
        QVERIFY2(progressText.startsWith(QStringLiteral("Saving ") + name.left(1)),
                 qPrintable(progressText));
        QVERIFY2(progressText.endsWith(QStringLiteral("slow.fifo") + QChar(0x2026)),
                 qPrintable(progressText));
        QVERIFY2(textWidth <= labelWidth,
                 qPrintable(QStringLiteral("%1 px in %2").arg(textWidth).arg(labelWidth)));
        QVERIFY(available.contains(progressFrame));

        // The reader got the log whole, once; the dialog closed as after any save.
        const QByteArray log = timeLogText(expected);
        QCOMPARE(fifo.received.size(), log.size());
        QVERIFY(fifo.received == log);
        QVERIFY(closed);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
#endif
    }

    void stalledReaderEndsTheSaveWithAnError()
    {
#ifndef Q_OS_LINUX
        QSKIP("The stalled reader is a Linux FIFO");
#else
        SlowFifo fifo;
        const QString name = inFolder(QStringLiteral("stalled.fifo"));
        QVERIFY(fifo.open(name));
        QString comment;
        TfrmSaveOptions *dialog = saveOptionsForSlowSave(fifo, *application, comment);

        QElapsedTimer sinceSave;
        const ProgressWatch progress(sinceSave);
        // The reader takes until the progress shows, then nothing more.
        qint64 lastTaken = -1;
        QTimer *reader = everyTenth([&] {
            if (progressOver(dialog))
                return;
            const qint64 now = sinceSave.elapsed();
            if (fifo.take())
                lastTaken = now;
        });
        MessageBoxSeen error;
        BoxFit fit;
        qint64 boxAt = -1;
        bool progressUnderBox = true;
        bool dialogUnderBox = false;
        std::shared_ptr<bool> came;
        bool stayed = false;
        bool saveEnabled = false;
        QVERIFY(runModal(dialog, [&] {
            dialog->txtfilename->setText(name);
            came = answerMessageBox(
                pending.get(), error,
                [&](QMessageBox &box) {
                    boxAt = sinceSave.elapsed();
                    progressUnderBox = dialog->findChild<QWidget *>(QStringLiteral("saveProgress"));
                    dialogUnderBox = dialog->isVisible();
                    QVERIFY(QTest::qWaitForWindowExposed(&box));
                    fit.read(box);
                    box.button(QMessageBox::Ok)->click();
                },
                15000);
            sinceSave.start();
            reader->start();
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            reader->stop();
            stayed = dialog->isVisible();
            saveEnabled = dialog->BitBtn1->isEnabled();
        }));
        QVERIFY(*came);
        QCOMPARE(error.text, QStringLiteral("Stream write error."));
        QCOMPARE(error.caption, QStringLiteral("Elapsed: 00:01:02"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        verifyOnTheScreen(fit);
        // Two seconds after the reader last took anything, and not much later.
        QVERIFY(lastTaken >= 0);
        QVERIFY2(
            boxAt - lastTaken >= 2000 && boxAt - lastTaken < 10000,
            qPrintable(QStringLiteral("last taken at %1, box at %2").arg(lastTaken).arg(boxAt)));
        // The progress showed while the reader stalled, and went before the box came.
        QCOMPARE(progress.shows, 1);
        QVERIFY(progress.shown >= ProgressDelayMs && progress.shown <= boxAt);
        QVERIFY(!progressUnderBox);
        // The reader got the log's beginning; the dialog stays for another try.
        QVERIFY(!fifo.received.isEmpty());
        QVERIFY(timeLogText(recordOf(name, comment)).startsWith(fifo.received));
        QVERIFY(dialogUnderBox);
        QVERIFY(stayed);
        QVERIFY(saveEnabled);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
#endif
    }

    void nothingElseStartsWhileSaving_data()
    {
        QTest::addColumn<QString>("attempt");
        // Whether the main window is there once the save has ended: a close asked for meanwhile
        // is carried out then.
        QTest::addColumn<bool>("mainStays");

        QTest::newRow("Save clicked") << "save" << true;
        QTest::newRow("Enter in a field") << "enter" << true;
        QTest::newRow("Browse clicked") << "browse" << true;
        QTest::newRow("the dialog's close box") << "close" << true;
        QTest::newRow("the main window's close box, closed after") << "main close" << false;
        QTest::newRow("Ctrl+S on the main window") << "main ctrl+s" << true;
        QTest::newRow("Ctrl+X on the main window") << "main ctrl+x" << true;
    }

    void nothingElseStartsWhileSaving()
    {
        QFETCH(QString, attempt);
        QFETCH(bool, mainStays);
#ifndef Q_OS_LINUX
        QSKIP("The slow reader is a Linux FIFO");
#else
        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        SlowFifo fifo;
        const QString name = inFolder(QStringLiteral("slow.fifo"));
        QVERIFY(fifo.open(name));
        QString comment;
        TfrmSaveOptions *dialog = saveOptionsForSlowSave(fifo, *application, comment);
        int finished = 0;
        connect(dialog, &QDialog::finished, dialog, [&] { ++finished; });

        const auto tryIt = [&] {
            if (attempt == QLatin1String("save"))
                QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            else if (attempt == QLatin1String("enter"))
                QTest::keyClick(dialog->txtcomment, Qt::Key_Return);
            else if (attempt == QLatin1String("browse"))
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            else if (attempt == QLatin1String("close"))
                dialog->windowHandle()->close(); // as the close box asks
            else if (attempt == QLatin1String("main close"))
                form.windowHandle()->close(); // as Qt's own title bar asks, on Wayland: a window
                                              // manager's request never gets past the dialog
            else if (attempt == QLatin1String("main ctrl+s"))
                QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::ControlModifier);
            else if (attempt == QLatin1String("main ctrl+x"))
                QTest::keyClick(form.windowHandle(), Qt::Key_X, Qt::ControlModifier);
        };
        // Tried once before the progress shows and once while it does; apart from the reader,
        // which must go on reading should the attempt start a save of its own.
        QStringList tried, changed;
        QTimer *reader = everyTenth([&] {
            fifo.take();
            const QString phase = progressOver(dialog) ? QStringLiteral("with the progress")
                                                       : QStringLiteral("before the progress");
            if (tried.contains(phase))
                return;
            tried << phase;
            QTimer::singleShot(0, dialog, [&, phase] {
                tryIt();
                QWidget *modal = QApplication::activeModalWidget();
                if (!dialog->isVisible() || !form.isVisible() ||
                    Unit2::frmSaveOptions() != dialog ||
                    (modal != dialog && modal != progressOver(dialog)))
                    changed << phase;
            });
        });
        TimeLogRecord expected;
        QVERIFY(runModal(dialog, [&] {
            dialog->txtfilename->setText(name);
            expected = recordOf(name, comment);
            reader->start();
            dialog->BitBtn1->click();
            reader->stop();
        }));
        fifo.drain();
        QCOMPARE(tried, QStringList({QStringLiteral("before the progress"),
                                     QStringLiteral("with the progress")}));
        QCOMPARE(changed, QStringList());
        // One save, into the FIFO, whole; nothing browsed, and the dialog closed once, by it.
        const QByteArray log = timeLogText(expected);
        QCOMPARE(fifo.received.size(), log.size());
        QVERIFY(fifo.received == log);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
        // Never browsed: the chooser is made by the first browse. One that came would have
        // waited for its user, till the watchdog closed it.
        QVERIFY(!dialog->OpenDialog1);
        QCOMPARE(dialog->txtfilename->text(), name);
        QCOMPARE(finished, 1);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(form.isVisible(), mainStays);
        QCOMPARE(filesInFolder(), names("slow.fifo"));
#endif
    }

    void errorBoxShowsMarkupAsText()
    {
        const QString name = inFolder(
            QStringLiteral("missing/<b>bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> "
                           "<a href=\"file:///etc\">link</a>.txt"));
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        MessageBoxSeen error;
        std::shared_ptr<bool> came;
        QVERIFY(runModal(dialog, [&] {
            type(name);
            came = answerMessageBox(pending.get(), error, clicking(QMessageBox::Ok));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            QVERIFY(*came);
        }));
        QCOMPARE(error.labelText.remove(QChar(0x200B)),
                 QStringLiteral("Cannot create file ") + name + QLatin1Char('.'));
        QCOMPARE(error.labelFormat, Qt::PlainText);
    }

    void errorBoxFitsTheScreen_data()
    {
        QTest::addColumn<int>("folderWords"); // times the folder's name says "verylongfoldername"
        QTest::addColumn<bool>("cornered");   // the dialog in the work area's bottom right corner

        // One word longer than the screen is wide: it can only wrap within itself.
        QTest::newRow("a word wider than the screen") << 12 << false;
        // At twice the scale (tst_unit2_2x), more lines at the box's usual width than the screen
        // is tall, wherever the temporary folder is: the box must widen.
        QTest::newRow("a name of many lines") << 24 << false;
        // Centred over the dialog, the box runs off the screen and is pushed back, frame and all.
        QTest::newRow("over a dialog in the corner") << 12 << true;
    }

    void errorBoxFitsTheScreen()
    {
        QFETCH(int, folderWords);
        QFETCH(bool, cornered);

        // Relative to the test's folder, so that its length is the same wherever the build lies.
        const QString name = QStringLiteral("missing/") +
                             QStringLiteral("verylongfoldername").repeated(folderWords) +
                             QLatin1Char('/') + QString(60, QLatin1Char('x')) +
                             QStringLiteral(".txt");
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        MessageBoxSeen error;
        BoxFit fit;
        std::shared_ptr<bool> came;
        QVERIFY(runModal(dialog, [&] {
            pasteName(dialog, name, cornered);
            if (QTest::currentTestFailed())
                return;
            came = answerMessageBox(pending.get(), error, [&](QMessageBox &box) {
                QVERIFY(QTest::qWaitForWindowExposed(&box));
                fit.read(box);
                box.button(QMessageBox::Ok)->click();
            });
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            QVERIFY(*came);
        }));
        // Shown whole, with places to break that nobody sees.
        QCOMPARE(error.labelText.remove(QChar(0x200B)),
                 QStringLiteral("Cannot create file ") + name + QLatin1Char('.'));
        verifyOnTheScreen(fit);
    }

    void errorBoxCutsANameTooLongForTheScreen_data()
    {
        QTest::addColumn<QString>("folder"); // repeated until the name is a pasted path's length
        QTest::addColumn<bool>("cornered");  // the dialog in the work area's bottom right corner

        // 4,090 characters, relative to the test's folder so that the length holds wherever the
        // build lies: more lines than the screen holds even at the widest box.
        QTest::newRow("one word of 4,090 characters")
            << QStringLiteral("verylongfoldername/") << false;
        // Many words: no single one is long enough to take the whole cut.
        QTest::newRow("words of 4,090 characters")
            << QStringLiteral("very long folder name/") << false;
        QTest::newRow("over a dialog in the corner")
            << QStringLiteral("verylongfoldername/") << true;
    }

    void errorBoxCutsANameTooLongForTheScreen()
    {
        QFETCH(QString, folder);
        QFETCH(bool, cornered);

        const QString end = QStringLiteral("/the-file-name.txt");
        QString name = QStringLiteral("missing/");
        while (name.size() + folder.size() + end.size() <= 4090)
            name += folder;
        name += QString(4090 - name.size() - end.size(), QLatin1Char('x')) + end;
        QCOMPARE(name.size(), 4090);
        const QString whole = QStringLiteral("Cannot create file ") + name + QLatin1Char('.');

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        MessageBoxSeen error;
        BoxFit fit;
        QString copied, selectionCopied, toolTip, description;
        QFont labelFont;
        bool selectable = false;
        std::shared_ptr<bool> came;
        QVERIFY(runModal(dialog, [&] {
            pasteName(dialog, name, cornered);
            if (QTest::currentTestFailed())
                return;
            came = answerMessageBox(pending.get(), error, [&](QMessageBox &box) {
                QVERIFY(QTest::qWaitForWindowExposed(&box));
                fit.read(box);
                auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(text);
                labelFont = text->font();
                selectable = text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
                toolTip = text->toolTip();
                description = text->accessibleDescription();
                // The box's own copy, from wherever the focus is in it.
                QApplication::clipboard()->clear();
                QTest::keySequence(&box, QKeySequence::Copy);
                copied = QApplication::clipboard()->text();
                // What the user selects of the label: as shown, without its break places.
                text->setFocus();
                text->setSelection(0, int(text->text().size()));
                QApplication::clipboard()->clear();
                QTest::keySequence(text, QKeySequence::Copy);
                selectionCopied = QApplication::clipboard()->text();
                box.button(QMessageBox::Ok)->click();
            });
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            QVERIFY(*came);
        }));
        verifyOnTheScreen(fit);
        if (QTest::currentTestFailed())
            return;
        // Cut only where even the screen's whole width would not hold the text: the 4,090
        // characters fit at 1x on an 800 x 600 screen, and must be cut at 2x.
        const QString shown = QString(error.labelText).remove(QChar(0x200B));
        const QRect wholeNeeds = QFontMetrics(labelFont).boundingRect(
            QRect(QPoint(), fit.available.size()), Qt::TextWordWrap, error.labelText);
        if (wholeNeeds.height() >= fit.available.height())
            QVERIFY2(shown != whole, "shown whole, taller than the screen");
        if (shown != whole) {
            // In the middle, where the folders are: what the name starts and ends with stays.
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown.left(200)));
            QVERIFY2(shown.startsWith(QStringLiteral("Cannot create file missing/")),
                     qPrintable(shown.left(200)));
            QVERIFY2(shown.endsWith(end + QLatin1Char('.')), qPrintable(shown.right(200)));
            QVERIFY(shown.size() < whole.size());
        }
        // The whole message stays the user's to read and copy.
        QCOMPARE(copied, whole);
        QCOMPARE(selectionCopied, shown);
        QVERIFY(selectable);
        if (shown != whole) {
            QCOMPARE(description, whole);
            QCOMPARE(toolTip.remove(QChar(0x200B)), whole);
        }
    }

    void pastedControlCharactersBecomeBlanks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");

        for (const char *field : {"txtprojectname", "txtcomment"}) {
            const QString name = QString::fromLatin1(field);
            QTest::addRow("%s, CR LF", field)
                << name << QStringLiteral("Line1\r\nLine2") << QStringLiteral("Line1 Line2");
            QTest::addRow("%s, LF and CR", field)
                << name << QStringLiteral("a\nb\rc") << QStringLiteral("a b c");
            QTest::addRow("%s, blank lines and a final break", field)
                << name << QStringLiteral("x\r\n\r\ny\n") << QStringLiteral("x y ");
            QTest::addRow("%s, Unicode line separator", field)
                << name << QStringLiteral("x\u2028y") << QStringLiteral("x y");
            // What other readers take for line ends, or for no text at all.
            const struct
            {
                const char *what;
                char16_t code;
            } controls[] = {{"NUL", 0x0},
                            {"SOH", 0x1},
                            {"file separator", 0x1c},
                            {"group separator", 0x1d},
                            {"record separator", 0x1e},
                            {"unit separator", 0x1f},
                            {"DEL", 0x7f},
                            {"C1 PAD", 0x80},
                            {"next line", 0x85},
                            {"C1 APC", 0x9f},
                            {"paragraph separator", 0x2029}};
            for (const auto &control : controls) {
                QTest::addRow("%s, %s", field, control.what)
                    << name << QStringLiteral("a") + QChar(control.code) + QStringLiteral("b")
                    << QStringLiteral("a b");
            }
            QTest::addRow("%s, a tab stays", field)
                << name << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        }
    }

    void pastedControlCharactersBecomeBlanks()
    {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);

        QApplication::clipboard()->setText(pasted);
        QCOMPARE(QApplication::clipboard()->text(), pasted);
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        auto *edit = dialog->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        QString shown;
        bool saved = false;
        QVERIFY(runModal(dialog, [&] {
            type(QStringLiteral("pasted.txt")); // a change, so that Save is enabled
            QVERIFY(tabTo(edit));
            edit->selectAll();
            QTest::keySequence(edit, QKeySequence::Paste);
            shown = edit->text();
            press(Qt::Key_Return);
            saved = !dialog->isVisible();
        }));
        QCOMPARE(shown, kept);
        QVERIFY(saved);

        const QByteArray log = readAll(inFolder(QStringLiteral("pasted.txt")));
        // Eleven CR LF lines and no other line end anywhere.
        QCOMPARE(log.count("\r\n"), 11);
        QCOMPARE(log.count('\n'), 11);
        QCOMPARE(log.count('\r'), 11);
        const QList<QByteArray> lines = log.split('\n');
        if (field == QLatin1String("txtprojectname"))
            QCOMPARE(lines.at(4), "Project Name: " + kept.toUtf8() + '\r');
        if (field == QLatin1String("txtcomment"))
            QCOMPARE(lines.at(9), "Comment: " + kept.toUtf8() + '\r');
    }

    void fileNameIsTheNameGiven_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("chosen");  // in the folder, when the name is chosen
        QTest::addColumn<QString>("shown");   // the field's text, {folder} for the folder
        QTest::addColumn<QString>("written"); // the file in the folder; empty: refused

        QTest::newRow("a pasted name's final LF is dropped") << "pasted.txt\n"
                                                             << QString() << "pasted.txt"
                                                             << "pasted.txt";
        QTest::newRow("a pasted name's final CR LF is dropped") << "pasted.txt\r\n"
                                                                << QString() << "pasted.txt"
                                                                << "pasted.txt";
        QTest::newRow("a pasted name with a break inside is refused")
            << "two\nlines.txt" << QString() << "two\nlines.txt" << QString();
        QTest::newRow("a pasted name with a break inside and at the end: the end goes")
            << "two\nlines.txt\n"
            << QString() << "two\nlines.txt" << QString();
        QTest::newRow("a chosen name with a break inside is written as chosen")
            << QString() << "two\nlines.txt"
            << "{folder}/two\nlines.txt"
            << "two\nlines.txt";
        QTest::newRow("a chosen name ending in a break is written as chosen")
            << QString() << "ends.txt\n"
            << "{folder}/ends.txt\n"
            << "ends.txt\n";
    }

    void fileNameIsTheNameGiven()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        if (onWindows() && chosen.contains(QLatin1Char('\n')))
            QSKIP("Windows allows no control character in a file name");
        shown.replace(QStringLiteral("{folder}"), folder->path());
        // A chosen name is shown as the system writes paths.
        if (!chosen.isEmpty())
            shown = QDir::toNativeSeparators(shown);

        if (!chosen.isEmpty())
            answerFileDialog(pending.get(), inFolder(chosen));
        QApplication::clipboard()->setText(pasted);
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QString inField;
        bool closed = false;
        MessageBoxSeen error;
        std::shared_ptr<bool> refused;
        QVERIFY(runModal(dialog, [&] {
            if (chosen.isEmpty())
                QTest::keySequence(dialog->txtfilename, QKeySequence::Paste);
            else
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            inField = dialog->txtfilename->text();
            QVERIFY(dialog->BitBtn1->isEnabled());
            if (written.isEmpty())
                refused = answerMessageBox(pending.get(), error, clicking(QMessageBox::Ok));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            closed = !dialog->isVisible();
        }));
        QCOMPARE(inField, shown);
        if (written.isEmpty()) {
            QVERIFY(refused && *refused);
            QCOMPARE(error.text, QStringLiteral("Cannot create file ") + shown + QLatin1Char('.'));
            QVERIFY(!closed);
            QVERIFY(filesInFolder().isEmpty());
        } else {
            QVERIFY(closed);
            QCOMPARE(filesInFolder(), QStringList{written});
        }
    }

    void pastedTextIsTakenWhole_data()
    {
        QTest::addColumn<QString>("field");
        for (const char *field : {"txtfilename", "txtprojectname", "txtcomment"})
            QTest::newRow(field) << QString::fromLatin1(field);
    }

    void pastedTextIsTakenWhole()
    {
        QFETCH(QString, field);

        // Longer than a QLineEdit takes by default.
        QString pasted;
        for (int i = 0; pasted.size() < 40000; ++i)
            pasted += QString::number(i) + QLatin1Char(' ');
        QApplication::clipboard()->setText(pasted);
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        auto *edit = dialog->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        const bool inTheLog = edit != dialog->txtfilename;
        QString shown;
        bool saved = false;
        QVERIFY(runModal(dialog, [&] {
            type(QStringLiteral("whole.txt"));
            QVERIFY(tabTo(edit));
            edit->selectAll();
            QTest::keySequence(edit, QKeySequence::Paste);
            shown = edit->text();
            if (inTheLog) {
                press(Qt::Key_Return);
                saved = !dialog->isVisible();
            }
        }));
        QCOMPARE(shown.size(), pasted.size());
        QCOMPARE(shown, pasted);
        if (!inTheLog)
            return;
        QVERIFY(saved);
        const QList<QByteArray> lines = readAll(inFolder(QStringLiteral("whole.txt"))).split('\n');
        QCOMPARE(lines.size(), 12);
        const QByteArray line = edit == dialog->txtprojectname ? lines.at(4) : lines.at(9);
        QVERIFY(line.endsWith(QByteArray(pasted.toUtf8() + '\r')));
    }

    void saveLogStartsFromTheDefaults()
    {
        TForm1 form(*application);
        QPointer<TfrmSaveOptions> first =
            Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(first, [&] {
            QVERIFY(tabTo(first->txtprojectname));
            type(QStringLiteral("Other Project"));
        }));
        const TfrmSaveOptions *firstAddress = first.data();
        form.Start1Click();
        form.Stop1Click();

        TfrmSaveOptions *shown = nullptr;
        QString project;
        QString start;
        QString end;
        bool saveEnabled = true;
        const auto came = whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &dialog) {
            shown = &dialog;
            project = dialog.txtprojectname->text();
            start = dialog.lblStart->text();
            end = dialog.lblEnd->text();
            saveEnabled = dialog.BitBtn1->isEnabled();
            dialog.close();
        });
        form.SaveLog1Click();
        QVERIFY(*came);
        QVERIFY(shown != firstAddress);
        QCOMPARE(Unit2::frmSaveOptions(), shown);
        QCOMPARE(project, DefaultProject);
        QVERIFY(!saveEnabled);
        QCOMPARE(start, QStringLiteral("Started: ") + Unit1::stopwatch().startedAt());
        QCOMPARE(end, QStringLiteral("Ended: ") + Unit1::stopwatch().stoppedAt());
        QTRY_VERIFY(first.isNull());
    }

    void exitYesShowsTheDialogThenEnds_data()
    {
        QTest::addColumn<bool>("earlierDialog");

        QTest::newRow("reuses the dialog of the last Save Log") << true;
        QTest::newRow("creates one when there is none") << false;
    }

    void exitYesShowsTheDialogThenEnds()
    {
        QFETCH(bool, earlierDialog);

        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QPointer<TfrmSaveOptions> earlier;
        const QPoint leftAt(40, 50);
        if (earlierDialog) {
            earlier = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
            QVERIFY(runModal(earlier, [&] {
                type(QStringLiteral("exit.txt"));
                QVERIFY(tabTo(earlier->txtprojectname));
                type(QStringLiteral("Weekend Job"));
                earlier->windowHandle()->setFramePosition(leftAt);
                QTRY_COMPARE(earlier->pos(), leftAt);
            }));
        }
        form.Start1Click();
        form.Stop1Click();

        MessageBoxSeen question;
        std::shared_ptr<bool> asked;
        std::shared_ptr<bool> shownAgain;
        TfrmSaveOptions *shown = nullptr;
        QString fileName, project, start, end, focus;
        QPoint where;
        bool saveEnabled = false;
        bool active = false;
        QTimer::singleShot(0, &form, [&] {
            asked = answerMessageBox(pending.get(), question, [](QMessageBox &box) {
                QTest::keyClick(&box, Qt::Key_Return);
            });
            shownAgain = whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &dialog) {
                active = becomesActive(&dialog);
                shown = &dialog;
                fileName = dialog.txtfilename->text();
                project = dialog.txtprojectname->text();
                start = dialog.lblStart->text();
                end = dialog.lblEnd->text();
                focus = focusedName();
                where = dialog.pos();
                saveEnabled = dialog.BitBtn1->isEnabled();
                dialog.close();
            });
            form.Exit1Click();
        });
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY(*asked);
        QVERIFY(*shownAgain);
        QVERIFY(active);
        QCOMPARE(Unit2::frmSaveOptions(), shown);
        QCOMPARE(start, QStringLiteral("Started: ") + Unit1::stopwatch().startedAt());
        QCOMPARE(end, QStringLiteral("Ended: ") + Unit1::stopwatch().stoppedAt());
        if (earlierDialog) {
            QCOMPARE(shown, earlier.data());
            QCOMPARE(fileName, QStringLiteral("exit.txt"));
            QCOMPARE(project, QStringLiteral("Weekend Job"));
            QVERIFY(saveEnabled);
            QCOMPARE(focus, QStringLiteral("txtprojectname"));
            QCOMPARE(where, leftAt);
        } else {
            QCOMPARE(fileName, DefaultName);
            QCOMPARE(project, DefaultProject);
            QVERIFY(!saveEnabled);
            QCOMPARE(focus, QStringLiteral("txtfilename"));
        }
        QVERIFY(filesInFolder().isEmpty());
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
    }

    void exitNoEndsAtOnce()
    {
        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        MessageBoxSeen question;
        std::shared_ptr<bool> asked;
        bool dialogCame = false;
        QTimer::singleShot(0, &form, [&] {
            asked = answerMessageBox(pending.get(), question, clicking(QMessageBox::No));
            form.Exit1Click();
            dialogCame = Unit2::frmSaveOptions() != nullptr;
        });
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY(*asked);
        QCOMPARE(question.text,
                 QStringLiteral("Would you like to save a log file before you exit?"));
        QCOMPARE(question.caption, QStringLiteral("Save Log"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons.toInt(), (QMessageBox::Yes | QMessageBox::No).toInt());
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        QCOMPARE(question.modality, Qt::ApplicationModal);
        QCOMPARE(question.labelFormat, Qt::PlainText);
        QVERIFY(!dialogCame);
        QVERIFY(filesInFolder().isEmpty());
    }

    void exitQuestionTakesOnlyYesOrNo_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("saveOptionsShown");
        QTest::addColumn<bool>("ends");

        // esc, close (the window system's close request), tab, space, y, n, gone (forced away)
        QTest::newRow("Esc and the close box answer nothing, then N says No")
            << "esc close n" << false << true;
        QTest::newRow("the close box answers nothing, then Y says Yes")
            << "close y" << true << true;
        QTest::newRow("Space on the focused No says No") << "tab space" << false << true;
        QTest::newRow("forced away: no answer, the program goes on")
            << "esc gone" << false << false;
    }

    void exitQuestionTakesOnlyYesOrNo()
    {
        QFETCH(QString, steps);
        QFETCH(bool, saveOptionsShown);
        QFETCH(bool, ends);

        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Start1Click();

        QStringList stillUpAfter;
        bool answered = false;
        std::shared_ptr<bool> asked;
        std::shared_ptr<bool> dialogCame;
        std::shared_ptr<bool> askedAgain;
        MessageBoxSeen question, again;
        bool countingAfterwards = false;
        QTimer::singleShot(0, &form, [&] {
            asked = answerMessageBox(pending.get(), question, [&](QMessageBox &box) {
                for (const QString &step : steps.split(QLatin1Char(' '))) {
                    QWidget *keys = box.focusWidget() ? box.focusWidget() : &box;
                    if (step == QLatin1String("esc"))
                        QTest::keyClick(keys, Qt::Key_Escape);
                    else if (step == QLatin1String("close"))
                        box.windowHandle()->close(); // as the close box asks
                    else if (step == QLatin1String("tab"))
                        QTest::keyClick(keys, Qt::Key_Tab);
                    else if (step == QLatin1String("space"))
                        QTest::keyClick(keys, Qt::Key_Space);
                    else if (step == QLatin1String("y"))
                        QTest::keyClick(keys, Qt::Key_Y);
                    else if (step == QLatin1String("n"))
                        QTest::keyClick(keys, Qt::Key_N);
                    else if (step == QLatin1String("gone"))
                        box.hide();
                    if (box.isVisible())
                        stillUpAfter.append(step);
                }
                answered = true;
            });
            dialogCame = whenModal<TfrmSaveOptions>(
                pending.get(), [](TfrmSaveOptions &dialog) { dialog.close(); }, 3000);
            form.Exit1Click();
            if (ends)
                return;
            // Still running: the stopwatch counts, and Exit asks again.
            countingAfterwards = form.Timer2->isActive();
            askedAgain = answerMessageBox(pending.get(), again, clicking(QMessageBox::No));
            form.Exit1Click();
        });
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY(*asked);
        QVERIFY(answered);
        // Y, N and Space go on at once or after the button's short press animation; the other
        // steps leave the box up.
        QStringList lingering = steps.split(QLatin1Char(' '));
        lingering.removeAll(QStringLiteral("y"));
        lingering.removeAll(QStringLiteral("n"));
        lingering.removeAll(QStringLiteral("space"));
        lingering.removeAll(QStringLiteral("gone"));
        for (const QString &step : lingering)
            QVERIFY2(stillUpAfter.contains(step), qPrintable(step));
        QVERIFY(!stillUpAfter.contains(QStringLiteral("gone")));
        QCOMPARE(*dialogCame, saveOptionsShown);
        if (!ends) {
            QVERIFY(countingAfterwards);
            QVERIFY(*askedAgain);
            QCOMPARE(again.text, question.text);
        }
        QVERIFY(filesInFolder().isEmpty());
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
    }
};

QTEST_MAIN(Unit2Test)
#include "tst_unit2.moc"
