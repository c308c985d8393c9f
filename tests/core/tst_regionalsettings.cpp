/*
 * Checks how a Qt locale is turned into the program's own regional settings. The table covers
 * separators, hour form and designators for several locales; the two tests after it cover
 * invisible marks in a date format and the C locale, which must give the same result as default
 * settings. The expected values depend on the locale data that Qt carries.
 */
#include "RegionalSettings.h"

#include <QTest>

class RegionalSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("separators"); // date, time, thousands
        // The words combine: "0 24" means a 24-hour clock with a leading zero, and an empty text
        // means neither, with the designator last.
        QTest::addColumn<QString>("hourForm");   // "0" leading zero, "24" 24-hour, "first"
        QTest::addColumn<QString>("am");
        QTest::addColumn<QString>("pm");

        QTest::newRow("en_US") << QStringLiteral("en_US") << QStringLiteral("M/d/yy")
                               << QStringLiteral("/:,") << QString() << QStringLiteral("AM")
                               << QStringLiteral("PM");
        QTest::newRow("de_DE") << QStringLiteral("de_DE") << QStringLiteral("dd/MM/yy")
                               << QStringLiteral(".:.") << QStringLiteral("0 24")
                               << QStringLiteral("AM") << QStringLiteral("PM");
        QTest::newRow("en_GB") << QStringLiteral("en_GB") << QStringLiteral("dd/MM/yyyy")
                               << QStringLiteral("/:,") << QStringLiteral("0 24")
                               << QStringLiteral("am") << QStringLiteral("pm");
        // The picture holds slashes although the separator is a dot; the spaces and the trailing
        // separator stay in it.
        QTest::newRow("ko_KR designator first")
            << QStringLiteral("ko_KR") << QStringLiteral("yy/ M/ d/") << QStringLiteral(".:,")
            << QStringLiteral("first") << QStringLiteral("오전") << QStringLiteral("오후");
        QTest::newRow("C means no settings chosen")
            << QStringLiteral("C") << QStringLiteral("M/d/yy") << QStringLiteral("/:,") << QString()
            << QStringLiteral("am") << QStringLiteral("pm");
    }
    void fromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, picture);
        QFETCH(QString, separators);
        QFETCH(QString, hourForm);
        QFETCH(QString, am);
        QFETCH(QString, pm);

        const RegionalSettings s = RegionalSettings::fromLocale(QLocale(locale));
        QCOMPARE(s.shortDatePicture, picture);
        // Starting from a QString makes each + append a character, giving one text such as "/:,"
        // to compare.
        QCOMPARE(QString(s.dateSeparator) + s.timeSeparator + s.thousandsSeparator, separators);
        // No other word in the column contains a 0, so "24" alone would not set this flag.
        QCOMPARE(s.hourLeadingZero, hourForm.contains(QLatin1Char('0')));
        QCOMPARE(s.clock24Hour, hourForm.contains(QStringLiteral("24")));
        QCOMPARE(s.designatorFirst, hourForm.contains(QStringLiteral("first")));
        QCOMPARE(s.amText, am);
        QCOMPARE(s.pmText, pm);
    }

    void directionMarksAreNotSeparators()
    {
        // Arabic short dates read d<RLM>/M<RLM>/yyyy: the mark is invisible, "/" separates.
        const QLocale arabic(QStringLiteral("ar_EG"));
        // Without the mark in the locale's format, the checks below would prove nothing.
        QVERIFY(arabic.dateFormat(QLocale::ShortFormat).contains(QChar(0x200F)));
        const RegionalSettings s = RegionalSettings::fromLocale(arabic);
        QCOMPARE(s.dateSeparator, QLatin1Char('/'));
        // The marks stay in the picture; they are passed over only when the separator is looked
        // for.
        QCOMPARE(s.shortDatePicture, arabic.dateFormat(QLocale::ShortFormat));
    }

    void cLocaleGivesEveryFallback()
    {
        QCOMPARE(RegionalSettings::fromLocale(QLocale::c()), RegionalSettings());
    }
};

QTEST_GUILESS_MAIN(RegionalSettingsTest)
#include "tst_regionalsettings.moc"
