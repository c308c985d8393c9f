/*
 * Checks the date and time texts against a clock that stands still or moves by a set step, so that
 * every expected string is exact. Each test hands ClockTexts a fake clock and a function that
 * returns regional settings, then compares the stamp, the caption or the weekday name. The clock
 * is read anew for each text, whereas the settings are kept until reloadSettings() is called.
 * Tests that set no date or time rely on the fake clock's own start, 21 December 1999 at 15:07:45.
 */
#include "ClockTexts.h"
#include "FakeClock.h"
#include "UsSettings.h"

#include <QTest>

namespace {

RegionalSettings german24Hour()
{
    RegionalSettings s;
    // The slashes only mark where a separator goes: with dateSeparator '.' the picture gives
    // 21.12.99, not 21/12/99.
    s.shortDatePicture = QStringLiteral("dd/MM/yy");
    s.dateSeparator = QLatin1Char('.');
    s.hourLeadingZero = true;
    s.clock24Hour = true;
    return s;
}

// Differs from the US form in every respect that the texts must follow: year first, other
// separators, and the designator before the time, so 15:07:45 reads 午後 3.07.45.
RegionalSettings designatorFirst()
{
    RegionalSettings s;
    s.shortDatePicture = QStringLiteral("yy/M/d");
    s.dateSeparator = QLatin1Char('-');
    s.timeSeparator = QLatin1Char('.');
    s.designatorFirst = true;
    s.amText = QStringLiteral("午前");
    s.pmText = QStringLiteral("午後");
    return s;
}

} // namespace

// Lets the data tables hold whole settings as a column.
Q_DECLARE_METATYPE(RegionalSettings)

class ClockTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stampAndCaption_data()
    {
        QTest::addColumn<RegionalSettings>("settings");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("caption");

        QTest::newRow("US 12-hour, afternoon")
            << us12Hour() << QTime(15, 7, 45) << QStringLiteral("Date: 12/21/99 Time: 3:07:45 PM")
            << QStringLiteral("Tuesday: 12/21/99 3:07:45 PM");
        // Hour 0 must read 12, not 0, in a 12-hour clock.
        QTest::newRow("US 12-hour, half past midnight is 12 AM")
            << us12Hour() << QTime(0, 30, 15) << QStringLiteral("Date: 12/21/99 Time: 12:30:15 AM")
            << QStringLiteral("Tuesday: 12/21/99 12:30:15 AM");
        // Hour 12 stays 12 but is already PM; subtracting 12 from every afternoon hour would show
        // 0:30:15.
        QTest::newRow("US 12-hour, half past noon is 12 PM")
            << us12Hour() << QTime(12, 30, 15) << QStringLiteral("Date: 12/21/99 Time: 12:30:15 PM")
            << QStringLiteral("Tuesday: 12/21/99 12:30:15 PM");
        QTest::newRow("US 12-hour, 13:30 is 1 PM")
            << us12Hour() << QTime(13, 30, 15) << QStringLiteral("Date: 12/21/99 Time: 1:30:15 PM")
            << QStringLiteral("Tuesday: 12/21/99 1:30:15 PM");
        QTest::newRow("German 24-hour with leading zero")
            << german24Hour() << QTime(9, 5, 7) << QStringLiteral("Date: 21.12.99 Time: 09:05:07")
            << QStringLiteral("Tuesday: 21.12.99 09:05:07");
        QTest::newRow("German 24-hour, late evening")
            << german24Hour() << QTime(23, 59, 59)
            << QStringLiteral("Date: 21.12.99 Time: 23:59:59")
            << QStringLiteral("Tuesday: 21.12.99 23:59:59");
        QTest::newRow("designator first, own separators")
            << designatorFirst() << QTime(15, 7, 45)
            << QStringLiteral("Date: 99-12-21 Time: 午後 3.07.45")
            << QStringLiteral("Tuesday: 99-12-21 午後 3.07.45");
        // Default settings must work unaided; the lower-case pm tells them from the US settings,
        // whose date and time look the same.
        QTest::newRow("no regional settings") << RegionalSettings() << QTime(15, 7, 45)
                                              << QStringLiteral("Date: 12/21/99 Time: 3:07:45 pm")
                                              << QStringLiteral("Tuesday: 12/21/99 3:07:45 pm");
    }
    void stampAndCaption()
    {
        QFETCH(RegionalSettings, settings);
        QFETCH(QTime, time);
        QFETCH(QString, stamp);
        QFETCH(QString, caption);

        FakeClock clock;
        clock.date = QDate(1999, 12, 21);
        clock.time = time;
        const ClockTexts texts(clock, [settings] { return settings; });
        QCOMPARE(texts.MakeStamp(), stamp);
        QCOMPARE(texts.ClockCaption(QStringLiteral("Tuesday")), caption);
    }

    void oneReadingAcrossMidnight()
    {
        // The clock moves on a second at every reading: a date and a time read apart would
        // put the 22nd's midnight on the 21st.
        FakeClock clock;
        clock.time = QTime(23, 59, 59);
        clock.secondsPerReading = 1;
        // Readings give 23:59:59 on the 21st, then 00:00:00 and 00:00:01 on the 22nd, one for each
        // text below.
        const ClockTexts texts(clock, us12Hour);
        QCOMPARE(texts.MakeStamp(), QStringLiteral("Date: 12/21/99 Time: 11:59:59 PM"));
        QCOMPARE(texts.ClockCaption(QStringLiteral("Tuesday")),
                 QStringLiteral("Tuesday: 12/22/99 12:00:00 AM"));
        QCOMPARE(texts.MakeStamp(), QStringLiteral("Date: 12/22/99 Time: 12:00:01 AM"));
        // Three texts took three readings; separate readings for date and time would have made
        // six.
        QCOMPARE(clock.readings, 3);
    }

    void weekdayNames_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // 2026-12-20 is a Sunday.
        const QStringList names{QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                                QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                                QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                QStringLiteral("Saturday")};
        // The list starts on Sunday as the dates do, so i picks both: i = 3 pairs 23 December with
        // Wednesday.
        for (int i = 0; i < 7; ++i)
            QTest::addRow("%s", qPrintable(names[i])) << QDate(2026, 12, 20 + i) << names[i];
    }
    void weekdayNames()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        FakeClock clock;
        clock.date = date;
        const ClockTexts texts(clock, [] { return RegionalSettings(); });
        QCOMPARE(texts.weekdayNameOfToday(), name);
    }

    void captionKeepsTheStartUpDayAfterMidnight()
    {
        FakeClock clock;
        clock.date = QDate(2026, 12, 23); // Wednesday
        clock.time = QTime(23, 59, 59);
        const ClockTexts texts(clock, us12Hour);
        // The name is taken once, before midnight, as a caller that keeps it from start-up would
        // do.
        const QString dayName = texts.weekdayNameOfToday();
        clock.date = clock.date.addDays(1);
        clock.time = QTime(0, 0, 1);
        // The 24th is a Thursday, yet the caption repeats the name it was given: it never works
        // out the day from the date.
        QCOMPARE(texts.ClockCaption(dayName), QStringLiteral("Wednesday: 12/24/26 12:00:01 AM"));
    }

    void reloadFollowsNewSettingsOldStampsKeepTheirText()
    {
        FakeClock clock;
        RegionalSettings current = us12Hour();
        // Captured by reference, so the later assignment to current changes what the source
        // returns; a copy would hide whether the settings were read again.
        ClockTexts texts(clock, [&current] { return current; });
        const QString before = texts.MakeStamp();

        current = german24Hour();
        QCOMPARE(texts.MakeStamp(), before); // not read again until told
        texts.reloadSettings();
        QCOMPARE(texts.MakeStamp(), QStringLiteral("Date: 21.12.99 Time: 15:07:45"));
        QCOMPARE(before, QStringLiteral("Date: 12/21/99 Time: 3:07:45 PM"));
    }
};

QTEST_GUILESS_MAIN(ClockTextsTest)
#include "tst_clocktexts.moc"
