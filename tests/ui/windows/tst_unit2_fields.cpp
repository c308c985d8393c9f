// The dialog's fields and keys: editing, the focus, Enter and Esc, the chooser, what a paste
// brings.
#include "Unit2Fixture.h"

#include "TestFiles.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Drives the save dialog as a user would, by keys, clicks and pastes, and checks its fields, its
// buttons, the saved-log count and the files written. A test gets the dialog from
// Unit2::createSaveOptions and hands runModal a lambda that works on it while it is shown; what is
// needed later goes into locals captured by reference. The file chooser runs its modal loop inside
// the click or key press that opens it, so its answer is queued beforehand. A check that fails
// inside a lambda leaves that lambda only, not the test function. A function ending in _data
// supplies the rows for the test it is named after.
class Unit2FieldsTest : public Unit2Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void editingTheFileName_data()
    {
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saveEnabled");

        // Packs the key strokes of a row into one QTestEventList, which the test plays back later
        // with simulate(). So a row can hold a sequence, such as cut and then paste, and the test
        // body needs no case for it.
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
        // The text now differs from the name the dialog opened with, yet Save is expected to be
        // off: an empty name rules it out whatever was changed before.
        QTest::newRow("deleting that character leaves no name")  << keys({{Qt::Key_A, none}, {Qt::Key_Backspace, none}})
                                                                 << "" << false;
        QTest::newRow("Delete on the selected name")             << keys({{Qt::Key_Delete, none}}) << "" << false;
        // Only the empty text counts as no name. A single blank is neither trimmed nor refused, so
        // it enables Save.
        QTest::newRow("a blank is a name")                       << keys({{Qt::Key_Space, none}}) << " " << true;
        QTest::newRow("cutting the whole name")                  << keys({{Qt::Key_X, ctrl}}) << "" << false;
        // The text ends up equal to DefaultName, but Save stays on. What counts is that the field
        // was edited, not whether its text differs from the default, so comparing the two strings
        // would break this row and the undo row below.
        QTest::newRow("pasting it back")                         << keys({{Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}})
                                                                 << DefaultName << true;
        QTest::newRow("undoing the deletion")                    << keys({{Qt::Key_Delete, none}, {Qt::Key_Z, ctrl}})
                                                                 << DefaultName << true;
        // Counterpart of the two rows above: the same final text, but without an edit on the way,
        // so Save is still off.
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
            // The rows rely on this starting state: the file name has the focus and is wholly
            // selected, so a typed character replaces it, and Delete or Ctrl+X removes all of it.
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
            // Four pixels in from the right edge lies past the end of a name shorter than the
            // field, and such a click puts the caret after the last character. The position must
            // then equal DefaultName.size(), and the x typed next must be appended rather than
            // replace a selection.
            QTest::mouseClick(name, Qt::LeftButton, {},
                              QPoint(name->width() - 4, name->height() / 2));
            QVERIFY(!name->hasSelectedText());
            QCOMPARE(name->cursorPosition(), DefaultName.size());
            type(QStringLiteral("x"));
            QCOMPARE(name->text(), DefaultName + QLatin1Char('x'));
            press(Qt::Key_Backspace);
            QCOMPARE(name->text(), DefaultName);
            // Typing x and deleting it restores the default name, but the edit has happened, so
            // Save remains enabled.
            QVERIFY(dialog->BitBtn1->isEnabled());

            // Into another field by a click: the caret goes where the click was, nothing selected.
            QLineEdit *comment = dialog->txtcomment;
            // Half the width of the comment as drawn in the field's own font, so that the click
            // lands inside the text. The exact character depends on font and margins; hence the
            // checks below ask only for a caret strictly between the start and the end.
            const int middle = comment->fontMetrics().horizontalAdvance(DefaultComment) / 2;
            QTest::mouseClick(comment, Qt::LeftButton, {}, QPoint(middle, comment->height() / 2));
            QCOMPARE(focused(), comment);
            QVERIFY(!comment->hasSelectedText());
            QVERIFY(comment->cursorPosition() > 0);
            QVERIFY(comment->cursorPosition() < DefaultComment.size());
        }));
    }

    // The visits are the object names that hold the focus after one key press after another,
    // ending back at txtfilename, where the dialog starts. A disabled button cannot take the
    // focus, so BitBtn1 drops out of the round when Save is off: four presses instead of five.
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
        // Set before the dialog runs, since a typed name would come after the focus check and
        // disturb the starting state. The change of text alone must enable Save, which the next
        // check confirms.
        if (saveEnabled)
            dialog->txtfilename->setText(QStringLiteral("tabbing.txt"));
        QCOMPARE(dialog->BitBtn1->isEnabled(), saveEnabled);
        QVERIFY(runModal(dialog, [&] {
            QCOMPARE(focused(), dialog->txtfilename);
            QStringList seen;
            for (int i = 0; i < visits.size(); ++i) {
                // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab, so
                // the backward round has to send that key.
                if (backwards)
                    press(Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    press(Qt::Key_Tab);
                // The visit is gathered as text, and a field that is not wholly selected gets a
                // remark appended that matches no expected name. One comparison of the lists then
                // covers both order and selection. Buttons fail the cast to QLineEdit and skip the
                // selection check.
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

        // Crosses the three text fields with both states of the name, six rows in all. Enter must
        // behave the same wherever the caret is: it saves if the name was changed and does nothing
        // otherwise.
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
        // Starts as true and is read straight after the key press, inside the lambda, while the
        // outcome of Enter can still be told from whatever ends the modal run.
        bool stillOpen = true;
        QVERIFY(runModal(dialog, [&] {
            if (nameChanged)
                type(QStringLiteral("entered.txt"));
            // The name is typed first, while the file name field still has the focus from opening;
            // after this step the typing would land in the field under test.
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
            // The casts give the list one element type; a QLineEdit pointer beside a button
            // pointer would leave it without one. The three controls stand for the file name, a
            // button and a field further along the tab order.
            for (QWidget *control : {static_cast<QWidget *>(dialog->txtfilename),
                                     static_cast<QWidget *>(dialog->Button1),
                                     static_cast<QWidget *>(dialog->txtcomment)}) {
                QVERIFY(tabTo(control));
                press(Qt::Key_Escape);
                QVERIFY2(dialog->isVisible(), qPrintable(control->objectName()));
            }
            QCOMPARE(dialog->txtfilename->text(), QStringLiteral("kept.txt"));
            // Closes the window while Save is enabled and a name is filled in. That nothing is
            // counted or written afterwards shows that closing does not act as Save.
            dialog->close();
            QVERIFY(!dialog->isVisible());
        }));
        QCOMPARE(Unit1::stopwatch().savedLogCount(), 0);
        QVERIFY(filesInFolder().isEmpty());
    }

    // Runs the same dialog object twice. The second run is given other start and stop texts, so it
    // shows which things are refreshed, the two labels, and which survive: window position,
    // focused field and half-typed comment.
    void showAgainKeepsPlaceAndFocus()
    {
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        const QPoint screenCentre = dialog->screen()->availableGeometry().center();
        const QPoint leftAt(17, 23);
        QVERIFY(runModal(dialog, [&] {
            // Centres are computed in whole pixels, so an odd or even difference in size can shift
            // one by a pixel. The check therefore allows a total of one pixel over x and y. The
            // available geometry leaves out areas such as a task bar.
            QVERIFY((dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 1);
            // Where a user's drag would leave it: the window system moves it, not the program.
            dialog->windowHandle()->setFramePosition(leftAt);
            // The window system may carry out the move later, so this waits for it instead of
            // checking once. pos() of a top-level window includes the frame, which is why it can
            // equal the frame position that was asked for.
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
        // The number is appended to a fixed "000" rather than padded to four digits: 2 gives 0002,
        // while 10 gives 00010 and not 0010.
        QTest::newRow("ten logs saved: the prefix stays three zeros") << 10 << "00010.txt";
    }

    void browseProposesTheNextLogName()
    {
        QFETCH(int, saved);
        QFETCH(QString, proposal);

        // Raises only the counter, without writing files. The proposal must follow from the number
        // of logs counted, not from what lies in the folder.
        for (int i = 0; i < saved; ++i)
            Unit1::stopwatch().CountSavedLog();
        QString proposed;
        QString directory;
        // Queued before the dialog runs, because the click on Button1 does not return until the
        // chooser has closed. The empty answer cancels it, and the callback reads the proposal
        // while the chooser is still open.
        const auto came = answerFileDialog(pending.get(), QString(), [&](QFileDialog &files) {
            proposed = QFileInfo(files.selectedFiles().value(0)).fileName();
            directory = files.directory().canonicalPath();
        });
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        QVERIFY(runModal(dialog, [&] { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }));
        QVERIFY(*came);
        QCOMPARE(proposed, proposal);
        // Both sides are resolved to canonical paths, since the temporary folder may be reached
        // through a symbolic link and the same folder would then have two spellings.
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
        // The byte 0xFF occurs nowhere in valid UTF-8, so this name has no faithful form as a
        // QString. Browsing has to start in the home folder rather than in a path built from the
        // damaged text.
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
        // Scope guards run in reverse order of declaration: the made folder goes first, then the
        // planted one, then HOME and the current folder are put back. The temporary home was
        // declared earlier still, so it is deleted only after HOME has stopped naming it.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", previousHome);
            QDir::setCurrent(folder->path());
        });
        // Only rows that expect the home folder depend on HOME being honoured, so the row for the
        // plain current folder still runs where it is not.
        if (inHome && QDir::homePath() != QDir(home.path()).absolutePath())
            QSKIP("This system names the home folder by the user's profile, not by HOME");
        // Raw bytes: a name that is not text cannot be made from a QString.
        const QByteArray made = QFile::encodeName(folder->path()) + '/' + current;
        const QByteArray other = QFile::encodeName(folder->path()) + '/' + planted;
        if (!planted.isEmpty())
            QVERIFY(makeFolder(other));
        // With nothing planted, the path in other is the test's own folder plus a slash. The
        // emptiness check keeps the cleanup from being aimed at that folder; the guard for the
        // made folder below needs it for the same reason.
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
        // Removed only after it was entered, so that the process is left with a current folder
        // that no longer exists. Removing it earlier would make entering it fail.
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

        // A subfolder of its own, so that the listing holds just the folders made here and can be
        // compared as a whole. The cleanup removes the inner folders before it, so that it is
        // empty when its turn comes.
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
            // The list view and the file system model are looked up inside Qt's own file dialog.
            // If either is absent the callback returns early, loaded stays false, and the test
            // fails on that rather than on a misleading empty list.
            auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
            const auto *files = dialog.findChild<QFileSystemModel *>();
            if (!view || !files)
                return;
            // The folder is read in the background; what is shown is known once it is read.
            QSignalSpy read(files, &QFileSystemModel::directoryLoaded);
            // Changed only once the spy is listening, or a quick directoryLoaded could be missed.
            // The path is then read back from the dialog, so that it has the spelling to look for
            // in the signal's argument.
            dialog.setDirectory(QFile::decodeName(names));
            const QString path = dialog.directory().absolutePath();
            QDeadlineTimer deadline(10000);
            // qWait runs the event loop, which the model needs to deliver what its background
            // thread has read. The deadline of ten seconds ends the wait if the signal never
            // comes, and the check after the loop tells the two endings apart.
            while (!read.contains(QVariantList{path}) && !deadline.hasExpired())
                QTest::qWait(20);
            loaded = read.contains(QVariantList{path});
            // Reads the rows through the view's model and root index, not from the file system
            // model, so that whatever filtering lies between them counts. Sorting afterwards makes
            // the result independent of the dialog's own order.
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
                // The expected count is the same in both rounds, because QLineEdit emits
                // textChanged only when the text really differs. A chosen path gives 1 after the
                // first round and still 1 after the second; a cancelled chooser leaves it at 0.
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
            // A name has been typed, so Save is enabled and an Enter that reached it would have
            // closed the dialog. Still being visible shows that the browse button kept the key for
            // itself.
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
        // These start with the opposite of what is expected at the end, for instance AcceptSave
        // where AcceptOpen is wanted. If the callback never runs, the checks fail instead of
        // passing on default values.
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
            // Read before the dialog is accepted, to be compared with the text that arrives in the
            // field. The accept below is invoked by name because QFileDialog declares that slot
            // protected.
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
        // The pattern appears in the list of filters but not in the selected entry or the combo
        // box, so the user sees the plain description. The model's filter checked below shows that
        // *.txt is applied all the same.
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
            // Here the two CR LF pairs in a row come out as a single blank, and so does the final
            // LF, which gives "x y " with a blank at the end.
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
            // Puts one control character between a and b and expects exactly one blank in its
            // place. NUL can be tested this way too, since a QString knows its length and does not
            // end at a zero character.
            for (const auto &control : controls) {
                QTest::addRow("%s, %s", field, control.what)
                    << name << QStringLiteral("a") + QChar(control.code) + QStringLiteral("b")
                    << QStringLiteral("a b");
            }
            // The exception among the control characters: a tab passes through unchanged.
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
        // Confirms that the clipboard hands back the odd characters unaltered. Otherwise a
        // clipboard that dropped them could make the field look as if it had done the replacing.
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
        // With all three counts equal, each CR and each LF belongs to a pair. A lone LF that
        // slipped through from the pasted text would raise this count to 12 while the pairs stayed
        // at 11.
        QCOMPARE(log.count('\n'), 11);
        QCOMPARE(log.count('\r'), 11);
        // Splitting at LF leaves the CR at the end of each line, so the expected texts end in one.
        // The indexes count from zero: the project name is on the fifth line and the comment on
        // the tenth.
        const QList<QByteArray> lines = log.split('\n');
        if (field == QLatin1String("txtprojectname"))
            QCOMPARE(lines.at(4), "Project Name: " + kept.toUtf8() + '\r');
        if (field == QLatin1String("txtcomment"))
            QCOMPARE(lines.at(9), "Comment: " + kept.toUtf8() + '\r');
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
        // Running numbers up to at least 40,000 characters, beyond QLineEdit's default limit of
        // 32,767. Since the numbers differ, a piece lost or repeated in the middle would show, not
        // just a cut at the end.
        for (int i = 0; pasted.size() < 40000; ++i)
            pasted += QString::number(i) + QLatin1Char(' ');
        QApplication::clipboard()->setText(pasted);
        TfrmSaveOptions *dialog = Unit2::createSaveOptions(Unit1::stopwatch(), *application);
        auto *edit = dialog->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // Two of the three fields end up in the log and are followed into the file. For the file
        // name the paste replaces whole.txt itself, so that row checks just the field and does not
        // save.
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
        // The lengths are compared first, so that a truncated paste is reported as two numbers
        // rather than as two very long strings.
        QCOMPARE(shown.size(), pasted.size());
        QCOMPARE(shown, pasted);
        if (!inTheLog)
            return;
        QVERIFY(saved);
        const QList<QByteArray> lines = readAll(inFolder(QStringLiteral("whole.txt"))).split('\n');
        // Eleven lines that each end in CR LF give twelve pieces, the last one being the empty
        // remainder after the final LF.
        QCOMPARE(lines.size(), 12);
        const QByteArray line = edit == dialog->txtprojectname ? lines.at(4) : lines.at(9);
        QVERIFY(line.endsWith(QByteArray(pasted.toUtf8() + '\r')));
    }
};

// Supplies a main() that creates the application object and runs the private slots as tests. As
// the class with Q_OBJECT is defined in a .cpp file, its moc output has to be included below,
// after the class.
QTEST_MAIN(Unit2FieldsTest)
#include "tst_unit2_fields.moc"
