#include "Fonts.h"
#include "TextFit.h"

#include <QFontMetrics>
#include <QTest>

namespace {

const QString Ellipsis = QString(QChar(0x2026));

/// A width given by a text: the width that text is drawn in, and pixels more or fewer.
struct Room
{
    QString text;
    int more = 0;

    int in(const QFontMetrics &metrics) const { return drawnWidth(metrics, text) + more; }
};

} // namespace

Q_DECLARE_METATYPE(Room)

/// How lines are cut to their room: by the pixels their letters cover, at a word where one fits.
/// The rooms are given by texts, so that the cases hold in whatever face the system has.
class TextFitTest : public QObject
{
    Q_OBJECT

    const QFontMetrics metrics{textFont()};

private Q_SLOTS:
    void fittedAtWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Room>("room");
        QTest::addColumn<QString>("fitted");

        const QString line = QStringLiteral("alpha beta gamma");
        QTest::newRow("whole where it just fits") << line << Room{line} << line;
        QTest::newRow("a pixel short: the last word goes")
            << line << Room{line, -1} << QStringLiteral("alpha beta") + Ellipsis;
        QTest::newRow("cut where the cut just fits")
            << line << Room{QStringLiteral("alpha beta") + Ellipsis}
            << QStringLiteral("alpha beta") + Ellipsis;
        QTest::newRow("a pixel less: a word less")
            << line << Room{QStringLiteral("alpha beta") + Ellipsis, -1}
            << QStringLiteral("alpha") + Ellipsis;
        QTest::newRow("never in the middle of a word")
            << line << Room{QStringLiteral("alpha beta gam") + Ellipsis}
            << QStringLiteral("alpha beta") + Ellipsis;
        QTest::newRow("no blank before the ellipsis")
            << QStringLiteral("alpha   beta") << Room{QStringLiteral("alpha  ") + Ellipsis}
            << QStringLiteral("alpha") + Ellipsis;
        QTest::newRow("blanks at the end take no room")
            << QStringLiteral("alpha   ") << Room{QStringLiteral("alpha")}
            << QStringLiteral("alpha   ");
        QTest::newRow("nothing fits: the ellipsis alone") << line << Room{QString(), 0} << Ellipsis;
        QTest::newRow("an empty text in no room") << QString() << Room{QString(), 0} << QString();
    }

    void fittedAtWord()
    {
        QFETCH(QString, text);
        QFETCH(Room, room);
        QFETCH(QString, fitted);
        QCOMPARE(::fittedAtWord(metrics, text, room.in(metrics)), fitted);
    }

    void aLongWordIsCutInItsLetters()
    {
        // No word fits: as many letters as do, never more than the room.
        const QString word = QStringLiteral("Unterschriftenmappe");
        for (const int room : {::drawnWidth(metrics, QStringLiteral("Unter") + Ellipsis),
                               ::drawnWidth(metrics, word) - 1}) {
            const QString fitted = ::fittedAtWord(metrics, word, room);
            QVERIFY2(fitted.endsWith(Ellipsis), qPrintable(fitted));
            QVERIFY2(fitted.size() > 1 && word.startsWith(fitted.chopped(1)), qPrintable(fitted));
            QVERIFY2(::drawnWidth(metrics, fitted) <= room, qPrintable(fitted));
        }
    }

    void neverWiderThanItsRoom()
    {
        // At every width up to the whole line's: the line whole, or a shorter start of it
        // with an ellipsis, and never wider than the room but for the ellipsis alone.
        const QString line = QStringLiteral("Started: Date: 12/22/2026 Time: 10:30:15 PM");
        const int whole = ::drawnWidth(metrics, line);
        for (int room = 0; room <= whole; ++room) {
            const QString fitted = ::fittedAtWord(metrics, line, room);
            const QString what = QStringLiteral("%1 px: %2").arg(room).arg(fitted);
            if (fitted == Ellipsis)
                continue;
            QVERIFY2(::drawnWidth(metrics, fitted) <= room, qPrintable(what));
            QVERIFY2(fitted == line ||
                         (fitted.endsWith(Ellipsis) && line.startsWith(fitted.chopped(1))),
                     qPrintable(what));
            QCOMPARE(fitted == line, room == whole);
        }
    }

    void drawnWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sameAs");

        QTest::newRow("blanks after the letters")
            << QStringLiteral("alpha   ") << QStringLiteral("alpha");
        QTest::newRow("a tab after the letters")
            << QStringLiteral("alpha\t") << QStringLiteral("alpha");
        QTest::newRow("blanks alone") << QStringLiteral("   ") << QString();
        QTest::newRow("blanks on both sides")
            << QStringLiteral("  alpha  ") << QStringLiteral("  alpha");
    }

    void drawnWidth()
    {
        QFETCH(QString, text);
        QFETCH(QString, sameAs);
        QCOMPARE(::drawnWidth(metrics, text), ::drawnWidth(metrics, sameAs));
    }

    void blanksBeforeTheLettersCount()
    {
        const QString word = QStringLiteral("alpha");
        QVERIFY(::drawnWidth(metrics, QStringLiteral("  ") + word) > ::drawnWidth(metrics, word));
        QCOMPARE(::drawnWidth(metrics, QString()), 0);
    }
};

QTEST_MAIN(TextFitTest)
#include "tst_textfit.moc"
