// The Save Log and Exit commands that show the dialog.
#include "Unit2Fixture.h"

#include "Unit1.h"

#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

// Drives the main form's Save Log and Exit commands through real modal windows and checks which
// dialog appears, what it holds and how the program ends. Since a modal window holds up the click
// that opens it, each test first registers a handler that will act on the window, then makes the
// click. The Exit tests also queue that work on a zero timer, so it runs inside the event loop
// they start next. Handlers copy what they see into locals, which are compared once the click or
// the loop has returned.
class Unit2CommandsTest : public Unit2Fixture
{
    Q_OBJECT

private Q_SLOTS:
    // Save Log has to replace an existing dialog with a new one, so text typed into the old one
    // must not come back.
    void saveLogStartsFromTheDefaults()
    {
        TForm1 form(*application);
        // QPointer turns null when the dialog is deleted, which the last check waits for.
        QPointer<TfrmSaveOptions> first =
            Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        // Changes the project name in the first dialog; without this edit, a reused dialog would
        // show the default as well and the test could not tell the two apart.
        QVERIFY(runModal(first, [&] {
            QVERIFY(tabTo(first->txtprojectname));
            type(QStringLiteral("Other Project"));
        }));
        // Kept as a bare address for comparison only, because the dialog behind it is expected to
        // be deleted later.
        const TfrmSaveOptions *firstAddress = first.data();
        form.Start1Click();
        form.Stop1Click();

        TfrmSaveOptions *shown = nullptr;
        QString project;
        QString start;
        QString end;
        // Starts as true, the opposite of the expected value, so the later check passes only if
        // the handler really read the button.
        bool saveEnabled = true;
        // Must be registered before SaveLog1Click, and must close the dialog so that the click can
        // return.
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
        // Retries while events are processed, so a deletion that happens only after the click has
        // returned still counts.
        QTRY_VERIFY(first.isNull());
    }

    void exitYesShowsTheDialogThenEnds_data()
    {
        // True makes and fills in a dialog before Exit is clicked; false leaves Exit to create its
        // own.
        QTest::addColumn<bool>("earlierDialog");

        QTest::newRow("reuses the dialog of the last Save Log") << true;
        QTest::newRow("creates one when there is none") << false;
    }

    // Answering Yes shows the save dialog, and closing that dialog without saving still ends the
    // program with code 0. Unlike Save Log, Exit keeps an earlier dialog with its text, focus and
    // position.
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
            // The file name is typed without moving there first, so this relies on that field
            // having the focus at the start. Tabbing on leaves the focus in txtprojectname, which
            // is what the reused dialog must show again.
            QVERIFY(runModal(earlier, [&] {
                type(QStringLiteral("exit.txt"));
                QVERIFY(tabTo(earlier->txtprojectname));
                type(QStringLiteral("Weekend Job"));
                earlier->windowHandle()->setFramePosition(leftAt);
                // The window system may apply a move late, so the position is polled before the
                // dialog goes away.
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
        // The lambda captures locals by reference, which holds because this function stays in
        // runUntilTheProgramEnds while it runs.
        QTimer::singleShot(0, &form, [&] {
            asked = answerMessageBox(pending.get(), question, [](QMessageBox &box) {
                // Return presses the default button, which is Yes.
                QTest::keyClick(&box, Qt::Key_Return);
            });
            shownAgain = whenModal<TfrmSaveOptions>(pending.get(), [&](TfrmSaveOptions &dialog) {
                // Waits for activation before anything is read, as keyboard focus is only settled
                // in an active window.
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
        // The dialog was closed, not saved, so there must be no file and no counted log.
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
            // Read as soon as the click returns, to show that answering No never created a save
            // dialog.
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
        // Steps are separated by single spaces and carried out in order.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("saveOptionsShown");
        QTest::addColumn<bool>("ends");

        // esc, close (the window system's close request), tab, space, y, n, gone (forced away)
        QTest::newRow("Esc and the close box answer nothing, then N says No")
            << "esc close n" << false << true;
        QTest::newRow("the close box answers nothing, then Y says Yes")
            << "close y" << true << true;
        // Yes has the focus at first, so one Tab moves it to No and Space then presses that.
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
        // The stopwatch is left running so that the row that goes on can check that it still
        // counts.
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
                    // Looked up again for each step, because Tab moves the focus to another
                    // button.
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
                    // Records the steps that left the box up: "esc close n" must give at least esc
                    // and close.
                    if (box.isVisible())
                        stillUpAfter.append(step);
                }
                answered = true;
            });
            // Registered for every row, including those where no dialog should come; its flag is
            // compared with the expected value at the end.
            dialogCame = whenModal<TfrmSaveOptions>(
                pending.get(), [](TfrmSaveOptions &dialog) { dialog.close(); }, 3000);
            form.Exit1Click();
            if (ends)
                return;
            // Still running: the stopwatch counts, and Exit asks again.
            countingAfterwards = form.Timer2->isActive();
            // This second question is answered No, which ends the program, so the event loop also
            // finishes with 0 in the row that goes on.
            askedAgain = answerMessageBox(pending.get(), again, clicking(QMessageBox::No));
            form.Exit1Click();
        });
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY(*asked);
        QVERIFY(answered);
        // Y, N and Space go on at once or after the button's short press animation; the other
        // steps leave the box up.
        QStringList lingering = steps.split(QLatin1Char(' '));
        // After these removals "esc close n" leaves esc and close, and each must be among the
        // recorded steps.
        lingering.removeAll(QStringLiteral("y"));
        lingering.removeAll(QStringLiteral("n"));
        lingering.removeAll(QStringLiteral("space"));
        lingering.removeAll(QStringLiteral("gone"));
        for (const QString &step : lingering)
            QVERIFY2(stillUpAfter.contains(step), qPrintable(step));
        // Hiding takes effect at once, so this step can be checked strictly.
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

// The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(Unit2CommandsTest)
#include "tst_unit2_commands.moc"
