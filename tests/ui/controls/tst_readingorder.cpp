#include "ReadingOrder.h"

#include <QTest>

/// The stamps' texts as they are shown: every right-to-left mark turned into a left-to-right one,
/// everything else as the locale wrote it.
class ReadingOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownLeftToRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("no marks") << "Date: 22/12/2026"
                                  << "Date: 22/12/2026";
        QTest::newRow("right-to-left marks") << QStringLiteral("Date: 22\u200f/12\u200f/2026")
                                             << QStringLiteral("Date: 22\u200e/12\u200e/2026");
        QTest::newRow("the Arabic letter mark")
            << QStringLiteral("22\u061c/12\u061c/2026") << QStringLiteral("22\u200e/12\u200e/2026");
        QTest::newRow("left-to-right marks stay")
            << QStringLiteral("22\u200e/12") << QStringLiteral("22\u200e/12");
        // Arabic words and digits, and the embedding controls, are left as they are.
        QTest::newRow("Arabic words and digits")
            << QStringLiteral("\u0645 \u0662\u0662\u200f/\u0661\u0662")
            << QStringLiteral("\u0645 \u0662\u0662\u200e/\u0661\u0662");
        QTest::newRow("embeddings stay")
            << QStringLiteral("\u202bab\u202c") << QStringLiteral("\u202bab\u202c");
        QTest::newRow("empty") << QString() << QString();
    }

    void shownLeftToRight()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(::shownLeftToRight(text), shown);
    }
};

QTEST_MAIN(ReadingOrderTest)
#include "tst_readingorder.moc"
