/*
 * Checks that SystemClock::reading() cuts a moment down to its whole second, through one table of
 * moments at the start, middle and end of a second and at the ends of an hour and a day. Each row
 * pairs a moment with the time and date expected from it, so nothing depends on the real clock.
 */
#include "Clock.h"

#include <QTest>

class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A second is shown from its first millisecond to its last: the milliseconds are dropped,
    // never rounded up into the next second, nor past midnight into the next day.
    void readingDropsMilliseconds_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("read");
        QTest::addColumn<QDate>("readDate");
        const QDate day(2024, 3, 14);
        QTest::newRow("on the second") << QTime(12, 0, 0, 0) << day << QTime(12, 0, 0) << day;
        QTest::newRow(".499 stays") << QTime(12, 0, 0, 499) << day << QTime(12, 0, 0) << day;
        QTest::newRow(".500 stays") << QTime(12, 0, 0, 500) << day << QTime(12, 0, 0) << day;
        QTest::newRow(".600 stays") << QTime(12, 0, 0, 600) << day << QTime(12, 0, 0) << day;
        QTest::newRow(".999 stays") << QTime(12, 0, 0, 999) << day << QTime(12, 0, 0) << day;
        QTest::newRow("the minute's last second stays in its minute")
            << QTime(12, 59, 59, 999) << day << QTime(12, 59, 59) << day;
        // Rounding up would give 00:00:00 on March 15, so the date is compared as well as the
        // time.
        QTest::newRow("the day's last second stays in its day")
            << QTime(23, 59, 59, 999) << day << QTime(23, 59, 59) << day;
    }
    void readingDropsMilliseconds()
    {
        QFETCH(QTime, time);
        QFETCH(QDate, date);
        QFETCH(QTime, read);
        QFETCH(QDate, readDate);
        const ClockReading reading = SystemClock::reading(QDateTime(date, time));
        QCOMPARE(reading.time, read);
        // QTime can hold milliseconds, so a reading must carry none, not merely hide them.
        QCOMPARE(reading.time.msec(), 0);
        QCOMPARE(reading.date, readDate);
    }
};

QTEST_APPLESS_MAIN(ClockTest)
#include "tst_clock.moc"
