/*
 * Feeds texts and caret positions to two validators and checks the returned state, the text as
 * rewritten in place and the moved caret. Each _data slot fills the table that Qt Test runs, row
 * by row, through the slot of the same name, so column names and types must match the QFETCH
 * calls. The file name rows lose breaks that end at the caret; the one-line rows get one blank for
 * each run of controls or line separators, a tab excepted.
 */
#include "FileNameValidator.h"
#include "OneLineValidator.h"

#include <QTest>

/// What the fields' validators leave of what is typed or pasted, and where the caret goes.
/// A caret given as -1 stands at the end of the text.
class ValidatorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileName_data()
    {
        // Exempts a text from trimming only when the whole text equals it; a shared ending is not
        // enough.
        QTest::addColumn<QString>("chosen"); // the name the chooser last returned
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caretAfter");

        QTest::newRow("a plain name") << QString() << "log.txt" << -1 << "log.txt" << 7;
        QTest::newRow("blanks around it stay")
            << QString() << " log.txt " << -1 << " log.txt " << 9;
        QTest::newRow("LF pasted after it") << QString() << "log.txt\n" << -1 << "log.txt" << 7;
        QTest::newRow("CR LF pasted after it") << QString() << "log.txt\r\n"
                                               << -1 << "log.txt" << 7;
        // The whole run before the caret goes, not just one break: the caret moves from 12 back by
        // five to 7.
        QTest::newRow("several breaks pasted after it") << QString() << "log.txt\r\n\r\n\n"
                                                        << -1 << "log.txt" << 7;
        QTest::newRow("a Unicode line separator")
            << QString() << QStringLiteral("log.txt\u2028") << -1 << "log.txt" << 7;
        // A paste into the middle leaves the caret after it: the breaks there go, the rest stays.
        QTest::newRow("pasted into the middle")
            << QString() << "logs/\nday.txt" << 6 << "logs/day.txt" << 5;
        // The caret is at 8, after the last "t"; the character before it is no break, so the LF at
        // index 3 is left alone.
        QTest::newRow("a break away from the caret stays")
            << QString() << "log\n.txt" << -1 << "log\n.txt" << 8;
        // Caret 1 is just after the LF, so removing it brings the caret to 0.
        QTest::newRow("a break at the start") << QString() << "\nlog.txt" << 1 << "log.txt" << 0;
        QTest::newRow("the chosen name whole, break and all") << "weird\n"
                                                              << "weird\n"
                                                              << -1 << "weird\n"
                                                              << 6;
        QTest::newRow("another name with the chosen one's break") << "weird\n"
                                                                  << "weirder\n"
                                                                  << -1 << "weirder" << 7;
    }

    void fileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, input);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, caretAfter);
        const FileNameValidator validator(chosen, nullptr);
        // Not const, because validate() takes text and caret by reference and changes both; the
        // comparisons below read them afterwards.
        int pos = caret < 0 ? int(input.size()) : caret;
        QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
        QCOMPARE(input, kept);
        QCOMPARE(pos, caretAfter);
    }

    void oneLine_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caretAfter");

        QTest::newRow("a plain text") << "night shift" << -1 << "night shift" << 11;
        QTest::newRow("a tab stays") << "night\tshift" << -1 << "night\tshift" << 11;
        QTest::newRow("LF") << "night\nshift" << -1 << "night shift" << 11;
        QTest::newRow("CR LF is one blank") << "night\r\nshift" << -1 << "night shift" << 11;
        // Five controls in a row shrink to one blank, so the 15 characters become 11.
        QTest::newRow("a run of controls is one blank")
            << QStringLiteral("night\r\n\x01\x7f\u0085shift") << -1 << "night shift" << 11;
        // Joined from parts with QChar(0), since a QString made from a plain C string ends at the
        // first NUL.
        QTest::newRow("NUL") << QStringLiteral("night") + QChar(0) + QStringLiteral("shift") << -1
                             << "night shift" << 11;
        // A separator at the end becomes a blank too and is not dropped, hence 12.
        QTest::newRow("the Unicode separators")
            << QStringLiteral("night\u2028shift\u2029") << -1 << "night shift " << 12;
        QTest::newRow("C1 control") << QStringLiteral("a\u009bb") << -1 << "a b" << 3;
        // C1 ends at U+009F, so U+00A0, the no-break space, is the first code past it.
        QTest::newRow("past C1 stays")
            << QStringLiteral("a\u00a0b") << -1 << QStringLiteral("a\u00a0b") << 3;
        // The caret stays after what was before it.
        QTest::newRow("caret after a CR LF") << "a\r\nb\r\nc" << 4 << "a b c" << 3;
        // Caret 2 is between CR and LF; it lands after the one blank that replaces both.
        QTest::newRow("caret inside a CR LF") << "a\r\nb" << 2 << "a b" << 2;
        QTest::newRow("caret at the start") << "\r\nb" << 0 << " b" << 0;
    }

    void oneLine()
    {
        QFETCH(QString, input);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, caretAfter);
        const OneLineValidator validator;
        int pos = caret < 0 ? int(input.size()) : caret;
        QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
        QCOMPARE(input, kept);
        QCOMPARE(pos, caretAfter);
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated .moc included there, after the class.
QTEST_MAIN(ValidatorsTest)
#include "tst_validators.moc"
