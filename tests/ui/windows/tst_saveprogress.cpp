// A save that takes long, with the real dialog and main window: a sync that waits until the test
// lets it go on, as a slow disk's does, and a FIFO whose reader takes nothing. The event loop
// runs meanwhile, the progress window comes when it should, and what would close a window waits
// for the save's end.
#include "ApplicationTitle.h"
#include "ControlSurface.h"
#include "ExpectedLog.h"
#include "FileReplace_linux.h"
#include "GraphicControl.h"
#include "ModalDriver.h"
#include "SaveProgressWatch.h"
#include "Stopwatch.h"
#include "SystemMessageBox.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString StartStamp = QStringLiteral("Date: 12/21/99 Time: 9:00:00 AM");
const QString EndStamp = QStringLiteral("Date: 12/21/99 Time: 10:30:15 AM");

/// The first data sync of a save, the file's own, waits until the test lets it go on, as a slow
/// disk's does; then it is the system's, or fails as a failing disk's does. Bounded, so that a
/// program that runs none of the test's timers meanwhile fails the checks instead of hanging.
struct SyncGate
{
    QSemaphore entered;
    QSemaphore released;
    std::atomic<int> calls{0};
    std::atomic<bool> fails{false};
};

SyncGate *gate = nullptr;

int gatedSync(int fd)
{
    if (gate->calls.fetch_add(1) == 0) {
        gate->entered.release();
        gate->released.tryAcquire(1, 15000);
        if (gate->fails) {
            errno = EIO;
            return -1;
        }
    }
    return systemFileReplaceCalls().fdatasync(fd);
}

/// Which windows are asked to close while the save waits.
enum Asked
{
    NoneAsked = 0,
    DialogAsked = 1,
    MainAsked = 2,
    ProgressAsked = 4
};

} // namespace

class SaveProgressTest : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    std::unique_ptr<QTemporaryDir> folder;
    QString previousCurrent;
    std::unique_ptr<QObject> pending; // owns the pollers of the running test
    std::unique_ptr<SyncGate> syncGate;
    std::optional<QScopedValueRollback<FileReplaceCalls>> savedCalls;

    QString inFolder(const QString &name) const { return QDir(folder->path()).filePath(name); }
    QStringList filesInFolder() const
    {
        return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    /// The log a save of the dialog's defaults writes while the application title reads as it
    /// does now.
    QByteArray logOf() const
    {
        return expectedLog(QStringLiteral("My Contract Project"),
                           QStringLiteral("Started: ") + StartStamp,
                           QStringLiteral("Ended: ") + EndStamp, application->title(),
                           QStringLiteral("ei.: working on the weekend ..."));
    }

    /// A timer of the running test that calls `tick` every tenth of a second, from the event
    /// loop: whatever it does happens only while the event loop runs.
    QTimer *everyTenth(const std::function<void()> &tick)
    {
        auto *timer = new QTimer(pending.get());
        timer->setInterval(100);
        connect(timer, &QTimer::timeout, timer, tick);
        return timer;
    }

    /// Puts the gate in the save's way.
    void gateTheSync(bool fails)
    {
        syncGate = std::make_unique<SyncGate>();
        syncGate->fails = fails;
        gate = syncGate.get();
        savedCalls.emplace(fileReplaceCalls());
        fileReplaceCalls().fdatasync = gatedSync;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cases here read the toolkit's message box; Windows gets the system's in its place.
        SystemMessageBox::useToolkitBoxes();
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
    }

    void cleanup()
    {
        // A save still held at the gate goes on before the seam and the gate go.
        if (syncGate)
            syncGate->released.release(100);
        closeModalWindows();
        pending.reset();
        delete Unit2::frmSaveOptions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        savedCalls.reset();
        gate = nullptr;
        syncGate.reset();
        application.reset();
        QDir::setCurrent(previousCurrent);
        folder.reset();
    }

    void slowSyncKeepsTheWindowsLive_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("syncFails");

        QTest::newRow("nothing asked") << int(NoneAsked) << false;
        QTest::newRow("the dialog's close: it closes with the save") << int(DialogAsked) << false;
        QTest::newRow("the main window's close: carried out after") << int(MainAsked) << false;
        QTest::newRow("the progress window's close: nothing to carry out")
            << int(ProgressAsked) << false;
        QTest::newRow("every window's close")
            << int(DialogAsked | MainAsked | ProgressAsked) << false;
        QTest::newRow("a failed sync: the dialog stays") << int(NoneAsked) << true;
        QTest::newRow("a failed sync: the dialog's close after the error box")
            << int(DialogAsked) << true;
        QTest::newRow("a failed sync: the main window's close after the error box")
            << int(MainAsked) << true;
    }

    void slowSyncKeepsTheWindowsLive()
    {
        QFETCH(int, asked);
        QFETCH(bool, syncFails);
        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Start1Click();
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        const QString name = inFolder(QStringLiteral("slow disk.txt"));
        gateTheSync(syncFails);

        QElapsedTimer sinceSave;
        const ProgressWatch progress(sinceSave);
        const PaintCount paints(form.surface());
        // Read while the sync waits, before the test lets it go on.
        bool entered = false, released = false;
        int ticks = 0, paintsAtEntry = 0, paintsWhileWaiting = 0;
        QSet<QString> counts;
        QString caption;
        bool closeButton = true;
        qint64 askedAt = -1;
        bool allThere = false;
        QTimer *poll = everyTenth([&] {
            if (!entered && syncGate->entered.tryAcquire()) {
                entered = true;
                paintsAtEntry = paints.count;
            }
            if (!entered || released)
                return;
            ++ticks;
            counts.insert(form.Label3->text());
            QWidget *shown = progressOver(dialog);
            if (!shown)
                return;
            const qint64 now = sinceSave.elapsed();
            if (askedAt < 0) {
                caption = shown->windowTitle();
                closeButton = shown->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                // As the window manager, or Qt's own title bar, asks.
                if (asked & DialogAsked)
                    dialog->windowHandle()->close();
                if (asked & MainAsked)
                    form.windowHandle()->close();
                if (asked & ProgressAsked)
                    shown->windowHandle()->close();
                askedAt = now;
                return;
            }
            // A close that was carried out would have been at once; a few ticks more.
            if (now - askedAt < 300)
                return;
            allThere = dialog->isVisible() && form.isVisible() && progressOver(dialog);
            paintsWhileWaiting = paints.count - paintsAtEntry;
            released = true;
            syncGate->released.release();
        });

        MessageBoxSeen error;
        bool dialogUnderBox = false, mainUnderBox = false;
        bool dialogAfter = false, mainAfter = false;
        int result = -1;
        bool active = false;
        QByteArray expected;
        whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &shown) {
            active = &shown == dialog;
            if (!active)
                return;
            dialog->txtfilename->setText(name);
            // The count as it reads at the click.
            expected = logOf();
            if (syncFails) {
                answerMessageBox(
                    pending.get(), error,
                    [&](QMessageBox &box) {
                        dialogUnderBox = dialog->isVisible();
                        mainUnderBox = form.isVisible();
                        box.button(QMessageBox::Ok)->click();
                    },
                    20000);
            }
            sinceSave.start();
            poll->start();
            dialog->BitBtn1->click();
            poll->stop();
            dialogAfter = dialog->isVisible();
            mainAfter = form.isVisible();
            result = dialog->result();
            if (dialog->isVisible())
                dialog->close();
        });
        dialog->ShowSaveOptions(StartStamp, EndStamp);
        QVERIFY(active);

        // The event loop ran all along the sync: the test's timer, the count, the paint.
        QVERIFY(entered);
        QVERIFY(released);
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY2(counts.size() >= 2, qPrintable(QStringList(counts.values()).join(u',')));
        QVERIFY(paintsWhileWaiting > 0);
        // The progress window, once, after its delay, captioned for what it shows, and with no
        // close box of its own.
        QCOMPARE(progress.shows, 1);
        QVERIFY2(progress.shown >= ProgressDelayMs, qPrintable(QString::number(progress.shown)));
        QCOMPARE(caption, QStringLiteral("Saving Log"));
        QVERIFY(!closeButton);
        // Nothing closed while the save waited.
        QVERIFY(allThere);

        if (syncFails) {
            // The outcome first, over the windows as they were; then what was asked.
            QCOMPARE(error.text, QStringLiteral("Stream write error."));
            QVERIFY(dialogUnderBox);
            QVERIFY(mainUnderBox);
            // A main window closed ends the program, whose loop this test does not run.
            QCOMPARE(dialogAfter, !(asked & DialogAsked));
            QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
            QCOMPARE(filesInFolder(), QStringList());
        } else {
            QVERIFY(!dialogAfter);
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
            QFile saved(name);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(saved.readAll() == expected);
        }
        QCOMPARE(mainAfter, !(asked & MainAsked));
    }

    void stalledFifoFailsWithNoProgress()
    {
        // A reader that takes nothing ends the save at two seconds: the error box alone comes,
        // never a progress window that would flash before it.
        const QString name = inFolder(QStringLiteral("stalled.fifo"));
        const QByteArray path = QFile::encodeName(name);
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([reader] { ::close(reader); });
        ::fcntl(reader, F_SETPIPE_SZ, 1);
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        // More than the pipe takes.
        dialog->txtcomment->setText(QString(::fcntl(reader, F_GETPIPE_SZ) * 4, u'x'));

        QElapsedTimer sinceSave;
        const ProgressWatch progress(sinceSave);
        MessageBoxSeen error;
        qint64 boxAt = -1;
        whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &) {
            dialog->txtfilename->setText(name);
            answerMessageBox(
                pending.get(), error,
                [&](QMessageBox &box) {
                    boxAt = sinceSave.elapsed();
                    box.button(QMessageBox::Ok)->click();
                },
                20000);
            sinceSave.start();
            dialog->BitBtn1->click();
            dialog->close();
        });
        dialog->ShowSaveOptions(StartStamp, EndStamp);
        QCOMPARE(error.text, QStringLiteral("Stream write error."));
        QVERIFY2(boxAt >= 2000, qPrintable(QString::number(boxAt)));
        QCOMPARE(progress.shows, 0);
    }

    void endOfTheProgramWaitsForTheSave_data()
    {
        QTest::addColumn<bool>("sessionEnds");

        // Qt's Quit, which the session manager's end sends: it would close every window, and a
        // window that refused would keep the program running past the end of the session.
        QTest::newRow("the session's end") << true;
        // The application's exit ends the nested loop of the save at once.
        QTest::newRow("the application's exit") << false;
    }

    void endOfTheProgramWaitsForTheSave()
    {
        QFETCH(bool, sessionEnds);
        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        const QString name = inFolder(QStringLiteral("at the end.txt"));
        gateTheSync(false);

        std::atomic<bool> savedBeforeTheEnd{false};
        std::thread releaser;
        bool allThere = false;
        bool ended = false;
        QElapsedTimer sinceEnd;
        QTimer *poll = everyTenth([&] {
            if (ended) {
                // Given time to close what it would: nothing, while the save waits.
                if (sinceEnd.elapsed() < 300)
                    return;
                allThere = dialog->isVisible() && form.isVisible();
                syncGate->released.release();
                return;
            }
            if (!syncGate->entered.tryAcquire())
                return;
            ended = true;
            sinceEnd.start();
            if (sessionEnds) {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
                return;
            }
            QCoreApplication::exit(0);
            // This thread waits for the save from now on; the save goes on from another.
            allThere = dialog->isVisible() && form.isVisible();
            releaser = std::thread([] { gate->released.release(); });
        });
        whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &) {
            dialog->txtfilename->setText(name);
            poll->start();
            dialog->BitBtn1->click();
            poll->stop();
            savedBeforeTheEnd = QFile(name).size() == logOf().size();
        });
        QTimer::singleShot(0, dialog, [&] { dialog->ShowSaveOptions(StartStamp, EndStamp); });
        // The program's own loop, which the end ends.
        QTimer::singleShot(20000, pending.get(), [] { QCoreApplication::exit(-1); });
        const int status = QCoreApplication::exec();
        if (releaser.joinable())
            releaser.join();

        QCOMPARE(status, 0);
        QVERIFY(ended);
        QVERIFY(allThere);
        // The save ended before the program did, whole.
        QVERIFY(savedBeforeTheEnd);
        QFile saved(name);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == logOf());
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
    }
};

QTEST_MAIN(SaveProgressTest)
#include "tst_saveprogress.moc"
