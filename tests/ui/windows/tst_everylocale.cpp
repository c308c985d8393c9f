/*
 * Runs the clock, date and memory texts through the regional settings of the locales Qt knows and
 * checks the results against independently built expectations. For each locale, one
 * RegionalSettings value feeds both ClockTexts and the regular expression that judges its output.
 * The hour is then parsed back out, because a shape match alone would accept a wrong hour. The
 * first failed check ends the whole run, so most messages carry the locale name.
 */
#include "About.h"
#include "ClockTexts.h"
#include "FakeClock.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The alternatives stay in parentheses because the result is joined to further pattern text. The
// 12-hour forms reject 0, so midnight has to appear as 12.
QString hourPattern(const RegionalSettings &s)
{
    if (s.clock24Hour)
        return s.hourLeadingZero ? QStringLiteral("([01][0-9]|2[0-3])")
                                 : QStringLiteral("([0-9]|1[0-9]|2[0-3])");
    return s.hourLeadingZero ? QStringLiteral("(0[1-9]|1[0-2])") : QStringLiteral("([1-9]|1[0-2])");
}

/// The time text as it must look under the settings, whatever builds it.
QRegularExpression timeShape(const RegionalSettings &s, const QTime &time)
{
    // Escaped because a separator such as "." would otherwise match any character.
    const QString separator = QRegularExpression::escape(QString(s.timeSeparator));
    const QString clock = hourPattern(s) + separator + QStringLiteral("[0-5][0-9]") + separator +
                          QStringLiteral("[0-5][0-9]");
    if (s.clock24Hour)
        return QRegularExpression(QStringLiteral("^") + clock + QStringLiteral("$"));
    const QString designator = QRegularExpression::escape(time.hour() < 12 ? s.amText : s.pmText);
    return QRegularExpression(
        s.designatorFirst
            ? QStringLiteral("^") + designator + QStringLiteral(" ") + clock + QStringLiteral("$")
            : QStringLiteral("^") + clock + QStringLiteral(" ") + designator + QStringLiteral("$"));
}

} // namespace

class EveryLocaleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreWellFormed()
    {
        const QList<QLocale> locales = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        // Guards against a short or empty list, with which the loop would pass while checking
        // little or nothing.
        QVERIFY(locales.size() > 300);
        // 0:30 and 12:30 both show hour 12 on a 12-hour clock, and 9:05:07 exercises zero padding.
        // Order matters: times[3] is reused below.
        const QList<QTime> times{QTime(0, 30, 15), QTime(9, 5, 7), QTime(12, 30, 15),
                                 QTime(13, 30, 15), QTime(23, 59, 59)};
        // Day 21 exposes swapped day and month; 5 January 2009 exposes padding differences.
        const QList<QDate> dates{QDate(2026, 12, 21), QDate(2009, 1, 5)};
        int designatorFirst = 0;

        for (const QLocale &locale : locales) {
            const QString name = locale.name() + QLatin1Char(' ') + locale.bcp47Name();
            const RegionalSettings s = RegionalSettings::fromLocale(locale);
            FakeClock clock;
            const ClockTexts texts(clock, [s] { return s; });

            QVERIFY2(!s.timeSeparator.isLetterOrNumber(), qPrintable(name));
            QVERIFY2(!s.dateSeparator.isLetterOrNumber(), qPrintable(name));
            QVERIFY2(!s.thousandsSeparator.isDigit(), qPrintable(name));
            designatorFirst += s.designatorFirst && !s.clock24Hour;

            for (const QTime &time : times) {
                const QString text = texts.timeText(time);
                QVERIFY2(timeShape(s, time).match(text).hasMatch(),
                         qPrintable(name + QStringLiteral(": ") + text));
                // Starts at the first digit to skip a leading designator: "PM 1:30:15" becomes
                // "1:30:15", then "1".
                const int hour = text.mid(text.indexOf(QRegularExpression(QStringLiteral("[0-9]"))))
                                     .section(s.timeSeparator, 0, 0)
                                     .toInt();
                const int expected =
                    s.clock24Hour ? time.hour() : (time.hour() % 12 == 0 ? 12 : time.hour() % 12);
                QVERIFY2(hour == expected, qPrintable(name + QStringLiteral(": ") + text));
            }

            for (const QDate &date : dates) {
                // The C locale is held to a fixed pattern, giving 12/21/26 for the first date.
                const QString expected =
                    locale.language() == QLocale::C
                        ? date.toString(QStringLiteral("M/d/yy"))
                        : date.toString(locale.dateFormat(QLocale::ShortFormat));
                QVERIFY2(texts.dateText(date) == expected,
                         qPrintable(name + QStringLiteral(": ") + texts.dateText(date) +
                                    QStringLiteral(" is not ") + expected));
                // Set after texts was built, so the checks below pass only if the clock is read at
                // call time.
                clock.date = date;
                clock.time = times[3];
                QCOMPARE(texts.MakeStamp(), QStringLiteral("Date: ") + expected +
                                                QStringLiteral(" Time: ") +
                                                texts.timeText(times[3]));
                QCOMPARE(texts.ClockCaption(QStringLiteral("Monday")),
                         QStringLiteral("Monday: ") + expected + QLatin1Char(' ') +
                             texts.timeText(times[3]));
            }

            const QString sep(s.thousandsSeparator);
            // 24 * 2^30 bytes divided by 1024 is 25165824 KB. The ull suffix keeps the shift from
            // overflowing a 32-bit int.
            QCOMPARE(memoryText(24ull << 30, s.thousandsSeparator),
                     QStringLiteral("25") + sep + QStringLiteral("165") + sep +
                         QStringLiteral("824 KB"));
        }
        // Korean and Chinese, among others, put the designator before the hour.
        QVERIFY(designatorFirst > 5);
    }
};

QTEST_GUILESS_MAIN(EveryLocaleTest)
#include "tst_everylocale.moc"
