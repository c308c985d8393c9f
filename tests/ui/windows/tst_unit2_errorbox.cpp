// The error box a failed save shows: its text as given, whole on the screen.
#include "Unit2Fixture.h"

#include "Fonts.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <memory>

class Unit2ErrorBoxTest : public Unit2Fixture
{
    Q_OBJECT

private Q_SLOTS:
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
};

QTEST_MAIN(Unit2ErrorBoxTest)
#include "tst_unit2_errorbox.moc"
