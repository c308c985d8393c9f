#include "ClockTexts.h"
#include "Fonts.h"
#include "FormatsStopwatch.h"
#include "ReadingOrder.h"
#include "StampWidth.h"
#include "TextFit.h"

#include <QFontMetrics>
#include <QTest>

/// The widest stamp the regional formats can give: no stamp of any day or time is wider.
class StampWidthTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noStampIsWider_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shortDate"); // empty: the locale's own
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("pm"); // empty: the locale's own

        QTest::newRow("US") << "en_US" << QString() << "Started: " << QString();
        QTest::newRow("US, Ended") << "en_US" << QString() << "Ended: " << QString();
        // The month's and the weekday's names: which month is widest depends on the face.
        QTest::newRow("month and weekday names") << "en_US"
                                                 << "dddd, MMMM d, yyyy"
                                                 << "Started: " << QString();
        QTest::newRow("German month names") << "de_DE"
                                            << "d. MMMM yyyy"
                                            << "Started: " << QString();
        // Right-to-left marks in the date, shown as left-to-right ones.
        QTest::newRow("Arabic (Egypt)") << "ar_EG" << QString() << "Started: " << QString();
        QTest::newRow("no prefix") << "en_GB" << QString() << "" << QString();
        // A designator of the user's own, the afternoon's far wider than the morning's.
        QTest::newRow("a wide PM designator") << "en_US" << QString() << "Started: "
                                              << "in the afternoon";
    }

    void noStampIsWider()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shortDate);
        QFETCH(QString, prefix);
        QFETCH(QString, pm);
        RegionalSettings settings = formatsOf(locale, shortDate);
        if (!pm.isEmpty())
            settings.pmText = pm;
        const FormatsStopwatch formats(settings);
        const QFontMetrics metrics(textFont());

        const int widest = widestStampWidth(metrics, formats.texts, prefix);
        // Every day of a leap year at every hour, with minutes and seconds whose digits vary.
        int realWidest = 0;
        QString realLine;
        for (QDate day(2028, 1, 1); day.year() == 2028; day = day.addDays(1)) {
            for (int hour = 0; hour < 24; ++hour) {
                for (const QTime time : {QTime(hour, 0, 0), QTime(hour, 59, 59),
                                         QTime(hour, 48, 38), QTime(hour, 17, 23)}) {
                    const QString line = shownLeftToRight(prefix + formats.texts.stamp(day, time));
                    const int width = drawnWidth(metrics, line);
                    if (width > realWidest) {
                        realWidest = width;
                        realLine = line;
                    }
                }
            }
        }
        QVERIFY2(widest >= realWidest, qPrintable(QStringLiteral("%1 px, but \"%2\" takes %3 px")
                                                      .arg(widest)
                                                      .arg(realLine)
                                                      .arg(realWidest)));
        // And no wider than the widest digit in every place of the widest real stamp makes it.
        int digits = 0;
        for (const QChar c : realLine)
            digits += c.isDigit() ? 1 : 0;
        int spread = 0;
        for (char16_t a = u'0'; a <= u'9'; ++a) {
            for (char16_t b = u'0'; b <= u'9'; ++b)
                spread = qMax(spread, metrics.horizontalAdvance(QChar(a)) -
                                          metrics.horizontalAdvance(QChar(b)));
        }
        QVERIFY2(widest <= realWidest + digits * spread + 2,
                 qPrintable(QStringLiteral("%1 px for a widest real stamp of %2 px")
                                .arg(widest)
                                .arg(realWidest)));
    }
};

QTEST_MAIN(StampWidthTest)
#include "tst_stampwidth.moc"
