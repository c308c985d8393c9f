/*
 * Checks Stopwatch against fakes: the tests set the wall clock and the monotonic clock by hand,
 * call Tick() themselves instead of waiting for a timer, and compare the stopwatch's state and the
 * calls that the host recorded. init() renews the shared fakes and the stopwatch before each test.
 * The tests of late and lost ticks give the stopwatch a monotonic clock and script its moments
 * through playAgainstTheClock(); the others leave it out, and there a tick counts one second.
 */
#include "AppError.h"
#include "ClockTexts.h"
#include "FakeClock.h"
#include "FakeHost.h"
#include "FakeMonotonicClock.h"
#include "Stopwatch.h"
#include "UsSettings.h"

#include <QTest>

class StopwatchTest : public QObject
{
    Q_OBJECT

    FakeClock clock;
    // Members are built in the order they are declared, so the clock must stand before the texts
    // and the texts before the stopwatch. The texts read the clock member itself: a time that a
    // test sets on it later shows in the next stamp.
    ClockTexts texts{clock, us12Hour};
    FakeHost host;
    Stopwatch stopwatch{texts};

    // For a stopwatch without a monotonic clock only the number of calls matters: 75 calls count
    // 00:01:15 in no real time.
    void tickTimes(int count)
    {
        for (int i = 0; i < count; ++i)
            stopwatch.Tick();
    }

    /// Plays steps such as "S T1000 P C5000": S Start, P Stop, C<ms> the monotonic clock moved
    /// to ms, T<ms> moved there and a tick, N<count> that many ticks a second apart from where
    /// the clock stands.
    void playAgainstTheClock(FakeMonotonicClock &steady, const QString &steps)
    {
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A step without a number, such as S or P, gives 0 here, which its case ignores.
            const qint64 value = step.mid(1).toLongLong();
            switch (step.at(0).unicode()) {
            case 'S':
                stopwatch.Start();
                break;
            case 'P':
                stopwatch.Stop();
                break;
            case 'C':
                steady.now = value;
                break;
            case 'T':
                steady.now = value;
                // Each tick starts from an empty record, so after steps that end in a tick the
                // host holds that tick's calls alone, and the caller can compare them as one list.
                host.calls.clear();
                stopwatch.Tick();
                break;
            case 'N':
                // The clock moves before each tick: N4 from 0 ticks at 1000, 2000, 3000 and 4000
                // and leaves the clock at 4000.
                for (qint64 i = 0; i < value; ++i) {
                    steady.now += 1000;
                    host.calls.clear();
                    stopwatch.Tick();
                }
                break;
            default:
                qFatal("unknown step");
            }
        }
    }

private Q_SLOTS:
    // Qt Test runs every test and data row on the same object and calls this before each of them;
    // without it a count or stamp would carry over into the next.
    void init()
    {
        // Assigned in place, so the texts go on reading this same object.
        clock = FakeClock();
        host = FakeHost();
        stopwatch = Stopwatch(texts);
        // The new stopwatch was given its texts only, and a Tick() without a host throws AppError.
        stopwatch.attach(host);
    }

    void startsEmpty()
    {
        QCOMPARE(stopwatch.FormatElapsed(), QStringLiteral("00:00:00"));
        QVERIFY(stopwatch.startedAt().isEmpty());
        QVERIFY(stopwatch.stoppedAt().isEmpty());
        QCOMPARE(stopwatch.savedLogCount(), 0);
        QVERIFY(stopwatch.dayName().isEmpty());
    }

    void initializeSetsTitleCountAndDay()
    {
        // Raised first, so that the 0 below shows Initialize() clearing the count rather than a
        // count that never rose.
        stopwatch.CountSavedLog();
        clock.date = QDate(2026, 12, 23); // a Wednesday
        stopwatch.Initialize();
        // The title is the only call: the display is not set and no timer is asked for.
        QCOMPARE(host.calls, QStringList{QStringLiteral("title Elapsed: 00:00:00")});
        QCOMPARE(stopwatch.savedLogCount(), 0);
        QCOMPARE(stopwatch.dayName(), QStringLiteral("Wednesday"));
        QCOMPARE(host.interval, 0);
    }

    void tickCarries_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first tick") << 1 << QStringLiteral("00:00:01");
        QTest::newRow("0:59 to 1:00") << 60 << QStringLiteral("00:01:00");
        QTest::newRow("59:59 to 1:00:00") << 3600 << QStringLiteral("01:00:00");
        // 35999 ticks; one more would carry through the seconds and the minutes into the hours.
        QTest::newRow("just below ten hours") << 10 * 3600 - 1 << QStringLiteral("09:59:59");
        QTest::newRow("99:59:59 to 100:00:00") << 100 * 3600 << QStringLiteral("100:00:00");
        QTest::newRow("123 hours, never wrapped") << 123 * 3600 << QStringLiteral("123:00:00");
    }
    void tickCarries()
    {
        QFETCH(int, ticks);
        QFETCH(QString, shown);
        tickTimes(ticks);
        QCOMPARE(host.display, shown);
        QCOMPARE(host.title, QStringLiteral("Elapsed: ") + shown);
        QVERIFY(stopwatch.elapsedMinutes() >= 0 && stopwatch.elapsedMinutes() < 60);
        QVERIFY(stopwatch.elapsedSeconds() >= 0 && stopwatch.elapsedSeconds() < 60);
    }

    // The rows pin down what a tick adds when there is a monotonic clock: it brings the count up
    // to the time run since Start, to the nearest second, and adds at least one. With 4 counted, a
    // tick at 10400 ms adds 6 and shows 10.
    void ticksCountTheTimeThatRan_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ticks on time count one each") << "S T1000 T2000 T3000"
                                                      << "00:00:03";
        QTest::newRow("a tick 6.4 s late after 4 s counts to 10") << "S N4 T10400"
                                                                  << "00:00:10";
        QTest::newRow("two ticks lost") << "S T1000 T2000 T5000"
                                        << "00:00:05";
        QTest::newRow("a tick a little early after lost ones, to the nearest second")
            << "S T1000 T2000 T4950"
            << "00:00:05";
        // The late one has counted to the nearest second, ahead of the clock: a tick is a second.
        QTest::newRow("an early tick (0.6 s) after a late one counts one") << "S T2500 T3100"
                                                                           << "00:00:04";
        // 2 s counted before the Stop and 63000 - 60000 = 3000 ms after the second Start make 5;
        // the 58 s between them are left out.
        QTest::newRow("Stop then Start again counts from the new start, not the stopped time")
            << "S T1000 T2000 P C60000 S T63000"
            << "00:00:05";
        // Were the start moved to 1900, the last tick would find 2.1 s and end at 1 + 2 = 3.
        QTest::newRow("a Start while counting leaves the count's start where it was")
            << "S T1000 C1900 S T4000"
            << "00:00:04";
        // Without a Start there is no moment to measure from, so the 6000 ms on the clock do not
        // enter the count.
        QTest::newRow("a tick without a Start counts one") << "C5000 T6000"
                                                           << "00:00:01";
        QTest::newRow("caught up across a minute") << "S N58 T61400"
                                                   << "00:01:01";
        QTest::newRow("caught up across an hour") << "S N3598 C3598000 T3603000"
                                                  << "01:00:03";
        QTest::newRow("caught up from 59:59 across the hour") << "S N3599 C3599000 T3602000"
                                                              << "01:00:02";
    }
    void ticksCountTheTimeThatRan()
    {
        QFETCH(QString, steps);
        QFETCH(QString, shown);
        FakeMonotonicClock steady;
        // The stopwatch reads the time through this pointer, so it may tick only while the local
        // clock lives; init() puts a new stopwatch in its place before the next test. The host has
        // to be attached again, since this is another stopwatch.
        stopwatch = Stopwatch(texts, &steady);
        stopwatch.attach(host);
        playAgainstTheClock(steady, steps);
        // Once per tick, however many seconds it caught up.
        const QStringList lastTick{QStringLiteral("display ") + shown,
                                   QStringLiteral("read display"),
                                   QStringLiteral("title Elapsed: ") + shown};
        QCOMPARE(host.calls, lastTick);
        QCOMPARE(stopwatch.FormatElapsed(), shown);
    }

    void caughtUpSecondsCarryAsSingleTicksDo_data()
    {
        QTest::addColumn<int>("before"); // seconds counted tick by tick
        QTest::addColumn<int>("missed"); // then one tick that late
        QTest::newRow("into a minute") << 50 << 15;
        QTest::newRow("into an hour") << 3590 << 20;
        QTest::newRow("over several hours") << 100 << 4 * 3600 + 61;
    }
    void caughtUpSecondsCarryAsSingleTicksDo()
    {
        QFETCH(int, before);
        QFETCH(int, missed);
        FakeMonotonicClock steady;
        stopwatch = Stopwatch(texts, &steady);
        stopwatch.attach(host);
        stopwatch.Start();
        // N1 itself moves the clock on by a second, hence the - 1. For 50 and 15 the steps are N50
        // C64000 N1: the last tick comes at 65000 ms, adds 15 to the 50 counted and gives
        // 00:01:05.
        playAgainstTheClock(
            steady,
            QStringLiteral("N%1 C%2 N1").arg(before).arg((before + missed - 1) * qint64(1000)));

        FakeHost singleHost;
        // The measure to compare with: having no monotonic clock, it reaches the same total one
        // second at a time and never catches up.
        Stopwatch single(texts);
        single.attach(singleHost);
        for (int i = 0; i < before + missed; ++i)
            single.Tick();
        QCOMPARE(stopwatch.elapsedHours(), single.elapsedHours());
        QCOMPARE(stopwatch.elapsedMinutes(), single.elapsedMinutes());
        QCOMPARE(stopwatch.elapsedSeconds(), single.elapsedSeconds());
        QCOMPARE(host.display, singleHost.display);
    }

    void formatElapsed_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << 0 << 0 << QStringLiteral("00:00:00");
        QTest::newRow("single digits padded") << 0 << 1 << 5 << QStringLiteral("00:01:05");
        QTest::newRow("ten is unpadded") << 10 << 10 << 10 << QStringLiteral("10:10:10");
        // Two digits are the least width, not the greatest: larger hours appear in full.
        QTest::newRow("four-digit hours") << 1234 << 0 << 9 << QStringLiteral("1234:00:09");
    }
    void formatElapsed()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(Stopwatch::FormatElapsed(hours, minutes, seconds), text);
    }

    void tickSetsDisplayThenTitleFromWhatWasShown()
    {
        stopwatch.Tick();
        const QStringList expected{QStringLiteral("display 00:00:01"),
                                   QStringLiteral("read display"),
                                   QStringLiteral("title Elapsed: 00:00:01")};
        QCOMPARE(host.calls, expected);

        // The title repeats what the display holds, not what was asked of it.
        struct TrimmingHost : FakeHost
        {
            // Only the reading back differs from FakeHost. This is the second tick, so a title
            // made from the count itself would say 00:00:02.
            QString DisplayText() const override { return QStringLiteral("shown"); }
        } trimming;
        stopwatch.attach(trimming);
        stopwatch.Tick();
        QCOMPARE(trimming.title, QStringLiteral("Elapsed: shown"));
    }

    void startAndStopStampAfterSettingTheInterval()
    {
        clock.time = QTime(9, 0, 0);
        stopwatch.Start();
        QCOMPARE(host.calls, QStringList{QStringLiteral("interval 1000")});
        QCOMPARE(host.interval, 1000);
        QCOMPARE(stopwatch.startedAt(), QStringLiteral("Date: 12/21/99 Time: 9:00:00 AM"));
        // Date and time come from one reading; two readings could fall on either side of midnight
        // and join the old date to the new time.
        QCOMPARE(clock.readings, 1);

        clock.time = QTime(10, 30, 15);
        stopwatch.Stop();
        QCOMPARE(host.interval, 0);
        QCOMPARE(stopwatch.stoppedAt(), QStringLiteral("Date: 12/21/99 Time: 10:30:15 AM"));
        QCOMPARE(stopwatch.startedAt(), QStringLiteral("Date: 12/21/99 Time: 9:00:00 AM"));
    }

    void startWhileCountingOnlyRenewsTheStamp()
    {
        stopwatch.Start();
        tickTimes(5);
        clock.time = QTime(16, 0, 0);
        stopwatch.Start();
        QCOMPARE(host.timersStarted, 1); // the running period was left alone
        QCOMPARE(stopwatch.startedAt(), QStringLiteral("Date: 12/21/99 Time: 4:00:00 PM"));
        QCOMPARE(host.display, QStringLiteral("00:00:05"));
    }

    void stopWhileStoppedOnlyRenewsTheStamp()
    {
        stopwatch.Stop();
        clock.time = QTime(17, 0, 0);
        stopwatch.Stop();
        QCOMPARE(host.interval, 0);
        QCOMPARE(stopwatch.stoppedAt(), QStringLiteral("Date: 12/21/99 Time: 5:00:00 PM"));
        QVERIFY(stopwatch.startedAt().isEmpty());
    }

    void startAfterStopResumesTheCount()
    {
        stopwatch.Start();
        tickTimes(2);
        stopwatch.Stop();
        stopwatch.Start();
        // One timer for each Start from the stopped state. Stop leaves the count at 2, so the next
        // tick shows 3.
        QCOMPARE(host.timersStarted, 2);
        stopwatch.Tick();
        QCOMPARE(host.display, QStringLiteral("00:00:03"));
    }

    void resetIsTwoStaged()
    {
        stopwatch.Start();
        tickTimes(75);
        const QString started = stopwatch.startedAt();

        clock.time = QTime(18, 0, 0);
        stopwatch.Reset(); // counting: acts as Stop
        QCOMPARE(host.interval, 0);
        QCOMPARE(stopwatch.stoppedAt(), QStringLiteral("Date: 12/21/99 Time: 6:00:00 PM"));
        QCOMPARE(host.display, QStringLiteral("00:01:15"));
        QCOMPARE(stopwatch.FormatElapsed(), QStringLiteral("00:01:15"));

        host.calls.clear();
        // An hour later than the Stop, so that a stamp renewed by the clearing Reset would show;
        // the stop stamp must stay at 6:00 PM.
        clock.time = QTime(19, 0, 0);
        stopwatch.Reset(); // stopped: clears
        const QStringList expected{QStringLiteral("display 00:00:00"),
                                   QStringLiteral("read display"),
                                   QStringLiteral("title Elapsed: 00:00:00")};
        QCOMPARE(host.calls, expected);
        QCOMPARE(stopwatch.FormatElapsed(), QStringLiteral("00:00:00"));
        QCOMPARE(stopwatch.startedAt(), started);
        QCOMPARE(stopwatch.stoppedAt(), QStringLiteral("Date: 12/21/99 Time: 6:00:00 PM"));
    }

    // Every part of the count goes at a Reset while stopped, each as far as a count reaches.
    void resetWhileStoppedClearsEveryPart_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("counted");
        QTest::newRow("seconds") << 7 << QStringLiteral("00:00:07");
        QTest::newRow("minutes") << 61 << QStringLiteral("00:01:01");
        QTest::newRow("an hour and a second") << 3601 << QStringLiteral("01:00:01");
        // 90061 = 25 * 3600 + 60 + 1: the hours run on past 24, as the count has no days.
        QTest::newRow("past a day") << 90061 << QStringLiteral("25:01:01");
        QTest::newRow("past 99 hours") << 360000 << QStringLiteral("100:00:00");
    }
    void resetWhileStoppedClearsEveryPart()
    {
        QFETCH(int, ticks);
        QFETCH(QString, counted);
        stopwatch.Start();
        tickTimes(ticks);
        stopwatch.Stop();
        QCOMPARE(stopwatch.FormatElapsed(), counted);

        stopwatch.Reset();
        QCOMPARE(host.display, QStringLiteral("00:00:00"));
        QCOMPARE(stopwatch.FormatElapsed(), QStringLiteral("00:00:00"));
        // A count begun again starts from nothing, not from what the reset left.
        stopwatch.Start();
        stopwatch.Tick();
        QCOMPARE(host.display, QStringLiteral("00:00:01"));
    }

    void refusedTimerLeavesTheStopwatchCountingWithoutTicks()
    {
        clock.time = QTime(8, 0, 0);
        stopwatch.Start();
        stopwatch.Stop();
        const QString firstStart = stopwatch.startedAt();

        host.refuseTimers = true;
        clock.time = QTime(9, 0, 0);
        try {
            stopwatch.Start();
            QFAIL("Start succeeded although the timer was refused");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Not enough timers available"));
        }
        // The refusal comes after the interval is set but before the stamp is taken: the interval
        // reads 1000 while the start stamp is still the one from 8:00.
        QCOMPARE(host.interval, 1000);
        QCOMPARE(stopwatch.startedAt(), firstStart);

        // It reads as counting: a further Start asks nothing and only renews the stamp.
        stopwatch.Start();
        QCOMPARE(stopwatch.startedAt(), QStringLiteral("Date: 12/21/99 Time: 9:00:00 AM"));

        // Reset acts as Stop, and the next Start asks the platform again.
        stopwatch.Reset();
        QCOMPARE(host.interval, 0);
        host.refuseTimers = false;
        stopwatch.Start();
        // The first Start and this one: neither the refused Start nor the one that only renewed
        // the stamp is counted.
        QCOMPARE(host.timersStarted, 2);
    }

    void aMillionTicksKeepTheInvariants()
    {
        for (int ticks = 1; ticks <= 1000000; ++ticks) {
            stopwatch.Tick();
            // Checked after every tick, and a failure names the tick at which a part left its
            // range.
            if (stopwatch.elapsedSeconds() < 0 || stopwatch.elapsedSeconds() > 59 ||
                stopwatch.elapsedMinutes() < 0 || stopwatch.elapsedMinutes() > 59)
                QFAIL(qPrintable(QStringLiteral("out of range after %1 ticks").arg(ticks)));
            // The whole sum is compared at ticks 1, 99992, 199983 and so on, the last time at
            // 999911. A carry that lost or doubled a second would keep both parts in range and
            // show only here.
            if (ticks % 99991 == 1)
                QCOMPARE(stopwatch.elapsedHours() * 3600 + stopwatch.elapsedMinutes() * 60 +
                             stopwatch.elapsedSeconds(),
                         ticks);
        }
        // 1000000 = 277 * 3600 + 46 * 60 + 40.
        QCOMPARE(host.display, QStringLiteral("277:46:40"));
        QCOMPARE(host.title, QStringLiteral("Elapsed: 277:46:40"));
    }

    void countSavedLog()
    {
        stopwatch.CountSavedLog();
        stopwatch.CountSavedLog();
        QCOMPARE(stopwatch.savedLogCount(), 2);
    }

    void commandsWithoutAHostFail()
    {
        // init() has attached a host, which must go first for the command to find none.
        stopwatch.detach();
        QVERIFY_THROWS_EXCEPTION(AppError, stopwatch.Tick());
    }
};

// Gives the tests a QCoreApplication without a GUI: display, title and timers are all FakeHost's
// records, so no window system is needed.
QTEST_GUILESS_MAIN(StopwatchTest)
#include "tst_stopwatch.moc"
