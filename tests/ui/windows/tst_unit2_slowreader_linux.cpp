// Saves into a FIFO whose reader is slow or stalls: the windows live meanwhile, the progress
// window, and nothing else started. The FIFOs are Linux's.
#include "Unit2Fixture.h"

#include "ControlSurface.h"
#include "ExpectedLog.h"
#include "SaveProgressWatch.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

} // namespace

class Unit2SlowReaderTest : public Unit2Fixture
{
    Q_OBJECT

    /// The log a save of the dialog's defaults with `comment` writes while the application title
    /// reads as it does now.
    QByteArray logOf(const QString &comment) const
    {
        return expectedLog(DefaultProject, QStringLiteral("Started: ") + StartStamp,
                           QStringLiteral("Ended: ") + EndStamp, application->title(), comment);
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

private Q_SLOTS:
    void slowReaderKeepsTheWindowsLive()
    {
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
        QByteArray log;
        qint64 took = -1;
        int paintsWhileSaving = 0;
        bool closed = false;
        bool progressLeft = true;
        QVERIFY(runModal(dialog, [&] {
            dialog->txtfilename->setText(name);
            log = logOf(comment);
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
        QCOMPARE(fifo.received.size(), log.size());
        QVERIFY(fifo.received == log);
        QVERIFY(closed);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
    }

    void stalledReaderEndsTheSaveWithAnError()
    {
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
        QVERIFY(logOf(comment).startsWith(fifo.received));
        QVERIFY(dialogUnderBox);
        QVERIFY(stayed);
        QVERIFY(saveEnabled);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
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
        QByteArray log;
        QVERIFY(runModal(dialog, [&] {
            dialog->txtfilename->setText(name);
            log = logOf(comment);
            reader->start();
            dialog->BitBtn1->click();
            reader->stop();
        }));
        fifo.drain();
        QCOMPARE(tried, QStringList({QStringLiteral("before the progress"),
                                     QStringLiteral("with the progress")}));
        QCOMPARE(changed, QStringList());
        // One save, into the FIFO, whole; nothing browsed, and the dialog closed once, by it.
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
    }
};

QTEST_MAIN(Unit2SlowReaderTest)
#include "tst_unit2_slowreader_linux.moc"
