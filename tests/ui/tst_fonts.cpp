#include "Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

namespace {

// No machine has a face of this name.
const QString Missing = QStringLiteral("Tolvanic No Such Face");
const QString Sans = QStringLiteral("Carlito");
const QString Mono = QStringLiteral("Liberation Mono");

bool onWindows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

// The faces the windows are drawn in: under Wine, its "MS Sans Serif" bitmap face and a
// Courier New (tests/windows/session.sh), as Windows has them; elsewhere the stand-ins.
QString windowSans()
{
    return onWindows() ? QStringLiteral("MS Sans Serif") : Sans;
}

QString windowMono()
{
    return onWindows() ? QStringLiteral("Courier New") : Mono;
}

} // namespace

class FontsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The set-up installs these faces; without them these cases prove nothing.
        for (const QString &face : {Sans, Mono})
            QVERIFY2(QFontDatabase::families().contains(face), qPrintable(face));
        QVERIFY(!QFontDatabase::families().contains(Missing, Qt::CaseInsensitive));
    }

    void keepsTheInstalledFaces_data()
    {
        QTest::addColumn<QStringList>("faces");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing face first") << QStringList{Missing, Sans} << QStringList{Sans};
        QTest::newRow("missing face between")
            << QStringList{Mono, Missing, Sans} << QStringList{Mono, Sans};
        QTest::newRow("all installed, order kept")
            << QStringList{Mono, Sans} << QStringList{Mono, Sans};
        QTest::newRow("other case")
            << QStringList{Missing, Sans.toLower()} << QStringList{Sans.toLower()};
        // Nothing to choose from: the platform's substitutes for the named faces decide.
        QTest::newRow("none installed") << QStringList{Missing, Missing + QLatin1Char('2')}
                                        << QStringList{Missing, Missing + QLatin1Char('2')};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }

    void keepsTheInstalledFaces()
    {
        QFETCH(QStringList, faces);
        QFETCH(QStringList, expected);
        QCOMPARE(installedFaces(faces), expected);
    }

    // The faces left out would have lost to these anyway: the text looks the same.
    void windowFontsResolveToTheirStandIns_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("face");
        QTest::newRow("sans 11") << sansSerifFont(11) << windowSans();
        QTest::newRow("sans 16 bold") << sansSerifFont(16, true) << windowSans();
        QTest::newRow("sans 8 pt") << sansSerifPointFont(8) << windowSans();
        QTest::newRow("text") << textFont() << windowSans();
        QTest::newRow("mono 35 bold") << monospaceFont(35, true) << windowMono();
    }

    void windowFontsResolveToTheirStandIns()
    {
        QFETCH(QFont, font);
        QFETCH(QString, face);
        QCOMPARE(QFontInfo(font).family(), face);
        for (const QString &family : font.families())
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
    }

    // Windows gives its dialogs' texts in points, which follow the screen's dots per inch;
    // the layouts elsewhere were measured in pixels.
    void textsInTheSizeTheirSystemGives()
    {
        const QFont font = textFont();
        if (onWindows()) {
            QCOMPARE(font.pointSize(), 8);
            QCOMPARE(font.pixelSize(), -1);
        } else {
            QCOMPARE(font.pixelSize(), 11);
        }
    }
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
