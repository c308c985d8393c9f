// Save: the log written under the name given, and a save that fails.
#include "Unit2Fixture.h"

#include "ExpectedLog.h"
#include "TestFiles.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QTest>

#include <memory>

// Drives the save dialog with simulated keys and clicks, then checks the files, the saved-log
// count and the error box that result. Each test creates the dialog and hands runModal a lambda
// that acts while the dialog is open; what the lambda finds leaves it through captured locals, for
// checks after runModal returns. A QVERIFY that fails inside a lambda leaves only that lambda, so
// those locals start out at values that fail the later checks. Answers to a message box or file
// dialog are arranged before the click that opens it, because the click returns only once that box
// is gone.
class Unit2SavingTest : public Unit2Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void saveWritesTheLogAndCloses_data()
    {
        QTest::addColumn<QString>("typed"); // {folder} stands for the test's folder
        QTest::addColumn<QString>("written");

        // The file is looked for in the test's folder, so this row holds only while that folder is
        // the current one.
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
        // Made for each row, though only the absolute path uses it. mkdir fails on a folder that
        // exists, so every row needs a fresh test folder.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("logs")));

        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        bool closedBySave = false;
        QVERIFY(runModal(dialog, [&] {
            type(typed);
            // The expected log holds only the typed words, so reaching a field by Tab must leave
            // its default text selected for the typing to replace.
            QVERIFY(tabTo(dialog->txtprojectname));
            type(QStringLiteral("Night Shift"));
            press(Qt::Key_Tab);
            type(QStringLiteral("fixing the build"));
            // The title as it reads at Save, not when the dialog came up.
            application->setTitle(QStringLiteral("Elapsed: 01:30:15"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            // Read right after the click: runModal also returns when Save did not close the
            // dialog, as the refused names further down show, so its result alone would not prove
            // this.
            closedBySave = !dialog->isVisible();
        }));
        QVERIFY(closedBySave);
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);

        QCOMPARE(readAll(inFolder(written)), expectedLog(QStringLiteral("Night Shift"),
                                                         QStringLiteral("Started: ") + StartStamp,
                                                         QStringLiteral("Ended: ") + EndStamp,
                                                         QStringLiteral("Elapsed: 01:30:15"),
                                                         QStringLiteral("fixing the build")));
        const QStringList rest = filesInFolder();
        // Nothing else may be left beside the log. For "logs/weekend.txt" the list is empty, as it
        // names neither the subfolder nor what is in it.
        QCOMPARE(rest, written.contains(QLatin1Char('/')) ? QStringList() : QStringList{written});
    }

    // The target's folder does not exist, so the first Save fails. The fields must keep their text
    // and Save must stay enabled, so that a second try in the same dialog can succeed.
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
            // Arranged before the click, which blocks while the box is up; came turns true once
            // the box was answered.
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
            // Return goes through the default button, so the retry covers the keyboard's way to
            // Save as well.
            press(Qt::Key_Return);
            savedOnRetry = !dialog->isVisible();
        }));
        // A name wider than half the screen (a long temporary folder) gets break places.
        QCOMPARE(error.text.remove(QChar(0x200B)),
                 QStringLiteral("Cannot create file ") + missing + QLatin1Char('.'));
        QCOMPARE(error.caption, QStringLiteral("Elapsed: 00:01:02"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QVERIFY(savedOnRetry);
        // Still 0 after the failure, so the count rises only for a log that was written.
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 1);
        QCOMPARE(filesInFolder(), names("retry.txt"));
    }

    // Each row fills either pasted or chosen, and the empty one tells the test which way to enter
    // the name. A pasted "two\nlines.txt\n" loses its last break but keeps the inner one and is
    // refused, while a chosen name keeps both kinds.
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
        // Skips just this row; the pasted rows still run on Windows.
        if (onWindows() && chosen.contains(QLatin1Char('\n')))
            QSKIP("Windows allows no control character in a file name");
        shown.replace(QStringLiteral("{folder}"), folder->path());
        // A chosen name is shown as the system writes paths.
        if (!chosen.isEmpty())
            shown = QDir::toNativeSeparators(shown);

        // Has to be waiting before Button1 is clicked, since the file dialog holds up that click.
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
            // Taken before Save, so it shows what pasting or choosing did to the name.
            inField = dialog->txtfilename->text();
            QVERIFY(dialog->BitBtn1->isEnabled());
            // Only refused rows expect a box.
            if (written.isEmpty())
                refused = answerMessageBox(pending.get(), error, clicking(QMessageBox::Ok));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            closed = !dialog->isVisible();
        }));
        QCOMPARE(inField, shown);
        if (written.isEmpty()) {
            // The pointer stays null if the lambda ended before the answer was arranged, so it is
            // tested before it is read.
            QVERIFY(refused && *refused);
            QCOMPARE(error.text, QStringLiteral("Cannot create file ") + shown + QLatin1Char('.'));
            QVERIFY(!closed);
            QVERIFY(filesInFolder().isEmpty());
        } else {
            QVERIFY(closed);
            // The whole list is compared, so a second file under a trimmed or altered name would
            // fail too.
            QCOMPARE(filesInFolder(), QStringList{written});
        }
    }
};

// The class with Q_OBJECT stands in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(Unit2SavingTest)
#include "tst_unit2_saving.moc"
