#include "Fonts.h"
#include "GraphicControl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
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
// Courier New (WinePrefix, tests/ui/xvfb/harness.py), as Windows has them; elsewhere the stand-ins.
QString windowSans()
{
    return onWindows() ? QStringLiteral("MS Sans Serif") : Sans;
}

QString windowMono()
{
    return onWindows() ? QStringLiteral("Courier New") : Mono;
}

// The pixels that a label lights, painted white on black.
int inkOf(const TextLabel &label)
{
    QImage image(label.bounds().size() + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(QPoint(2, 2) - label.bounds().topLeft());
    label.paint(painter);
    painter.end();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 127 ? 1 : 0;
    return lit;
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

    void choosesTheFirstInstalledFace_data()
    {
        QTest::addColumn<QStringList>("faces");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing face first") << QStringList{Missing, Sans} << QStringList{Sans};
        QTest::newRow("missing face between")
            << QStringList{Mono, Missing, Sans} << QStringList{Mono};
        QTest::newRow("all installed") << QStringList{Mono, Sans} << QStringList{Mono};
        QTest::newRow("installed after two missing")
            << QStringList{Missing, Missing + QLatin1Char('2'), Mono} << QStringList{Mono};
        QTest::newRow("other case")
            << QStringList{Missing, Sans.toLower()} << QStringList{Sans.toLower()};
        // Nothing to choose from: the platform's substitutes for the named faces decide.
        QTest::newRow("none installed") << QStringList{Missing, Missing + QLatin1Char('2')}
                                        << QStringList{Missing, Missing + QLatin1Char('2')};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }

    void choosesTheFirstInstalledFace()
    {
        QFETCH(QStringList, faces);
        QFETCH(QStringList, expected);
        QCOMPARE(chosenFaces(faces), expected);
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
        // That face alone, where the stand-ins are installed beside the faces the layouts name
        // (Wine): a second would have Qt list the fallbacks of every family at its first use.
        QCOMPARE(font.families(), QStringList{face});
    }

    // Windows gives its dialogs' texts in points, which follow the screen's dots per inch;
    // the layouts elsewhere were measured in pixels.
    void textsInTheSizeTheirSystemGives()
    {
        const QFont font = textFont();
        if (onWindows()) {
            QCOMPARE(font.pointSize(), 8);
            QCOMPARE(font.pixelSize(), -1);
            // The 8-point strike of the bitmap face, not the next one up: at 96 dots per inch
            // its letters are 11 pixels high in a 13-pixel line (the 10-point one's, 13 in 16).
            if (QFontInfo(font).family() != QLatin1String("MS Sans Serif") ||
                qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) != 96)
                QSKIP("not the bitmap face at 96 dots per inch");
            QCOMPARE(QFontInfo(font).pixelSize(), 11);
            QCOMPARE(QFontMetrics(font).height(), 13);
        } else {
            QCOMPARE(font.pixelSize(), 11);
        }
    }

    // Start, Stop, Reset and the product name: bold is heavier than regular, in letters of the
    // same size, in whatever face the system gives (a bitmap face too, which Windows
    // emboldens by drawing its letters twice).
    void boldLabelsAreHeavierNotLarger_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("the controls' words") << 16;
        QTest::newRow("the texts' size") << 11;
    }
    void boldLabelsAreHeavierNotLarger()
    {
        QFETCH(int, pixels);
        const QString word = QStringLiteral("Stopwatch");
        const TextLabel regular(QStringLiteral("regular"), QRect(0, 0, 1, 1), word,
                                sansSerifFont(pixels), Qt::white);
        const TextLabel bold(QStringLiteral("bold"), QRect(0, 0, 1, 1), word,
                             sansSerifFont(pixels, true), Qt::white);
        QCOMPARE(bold.bounds().height(), regular.bounds().height());
        const int regularInk = inkOf(regular), boldInk = inkOf(bold);
        QVERIFY2(boldInk * 5 > regularInk * 6,
                 qPrintable(QStringLiteral("%1 against %2").arg(boldInk).arg(regularInk)));
    }
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
