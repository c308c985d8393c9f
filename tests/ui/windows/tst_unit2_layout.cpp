// The dialog's layout: where the stamps stand and how wide the dialog grows for them, the
// group frames and the Save glyph.
#include "Unit2Fixture.h"

#include "ClockTexts.h"
#include "Fonts.h"
#include "FormatsStopwatch.h"
#include "ReadingOrder.h"
#include "ReadingOrderCheck.h"
#include "TestFiles.h"
#include "Unit1.h"

#include <QAccessible>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>

class Unit2LayoutTest : public Unit2Fixture
{
    Q_OBJECT

private Q_SLOTS:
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
};

QTEST_MAIN(Unit2LayoutTest)
#include "tst_unit2_layout.moc"
