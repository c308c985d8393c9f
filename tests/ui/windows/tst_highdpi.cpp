#include "ApplicationTitle.h"
#include "ControlSurface.h"
#include "Unit1.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const RenderTo = "TOLVANIC_RENDER_TO";

/// Run as a child: shows the main window and saves its client area at the screen's scale.
int render(const QString &path)
{
    ApplicationTitle application(QStringLiteral("Tolvanic Stopwatch"));
    TForm1 form(application);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 2;
    return form.surface()->grab().toImage().save(path) ? 0 : 1;
}

QRect extentOf(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(image.pixelColor(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

/// The share of the text's pixels that are edge shades rather than solid ink.
double edgeShare(const QImage &image, const QRect &area)
{
    int ink = 0, edge = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = image.pixelColor(x, y).red();
            ink += grey > 0;
            edge += grey > 0 && grey < 255;
        }
    return ink ? double(edge) / ink : 1.0;
}

} // namespace

class HighDpiTest : public QObject
{
    Q_OBJECT

    QImage renderAt(const QString &scale, const QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("form-%1.png").arg(scale));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        env.insert(QString::fromLatin1(RenderTo), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return {};
        return QImage(path);
    }

private Q_SLOTS:
    void scalesInProportionAndStaysSharp()
    {
        QTemporaryDir dir;
        const QImage one = renderAt(QStringLiteral("1"), dir);
        const QImage two = renderAt(QStringLiteral("2"), dir);
        QVERIFY(!one.isNull() && !two.isNull());
        QCOMPARE(one.size(), QSize(302, 164));
        QCOMPARE(two.size(), QSize(604, 328));

        // The Start outline crosses the middle row of its ellipse at the same place, doubled.
        const auto yellow = [](QColor c) { return c == QColor(255, 255, 0); };
        const QRect startAt1 = extentOf(one, QRect(0, 40, 110, 3), yellow);
        const QRect startAt2 = extentOf(two, QRect(0, 80, 220, 6), yellow);
        QVERIFY(startAt1.isValid() && startAt2.isValid());
        QVERIFY2(qAbs(startAt2.left() - 2 * startAt1.left()) <= 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(startAt2.left()).arg(startAt1.left())));
        QVERIFY(qAbs(startAt2.right() - 2 * startAt1.right() - 1) <= 2);

        // The digits keep their place and size.
        const auto white = [](QColor c) {
            return c.red() > 128 && c.green() > 128 && c.blue() > 128;
        };
        const QRect display1 = QRect(60, 95, 180, 46);
        const QRect digits1 = extentOf(one, display1, white);
        const QRect digits2 =
            extentOf(two, QRect(display1.topLeft() * 2, display1.size() * 2), white);
        QVERIFY(digits1.isValid() && digits2.isValid());
        for (const auto &[at2, at1] :
             {std::pair{digits2.left(), digits1.left()}, std::pair{digits2.top(), digits1.top()},
              std::pair{digits2.width(), digits1.width()},
              std::pair{digits2.height(), digits1.height()}})
            QVERIFY2(qAbs(at2 - 2 * at1) <= 3,
                     qPrintable(QStringLiteral("%1 is not twice %2").arg(at2).arg(at1)));

        // Drawn at the finer scale, not enlarged: edges take a smaller share of the ink. An
        // enlarged copy keeps the share, or raises it where it is smoothed. Windows' font engine
        // fits the glyphs to the pixel grid already at 1x: there the 1x share is 0.31 where
        // FreeType's is 0.43, while at 2x both come to 0.26.
        const double edges1 = edgeShare(one, digits1);
        const double edges2 = edgeShare(two, digits2);
        const double finer =
            QGuiApplication::platformName() == QLatin1String("windows") ? 0.9 : 0.75;
        QVERIFY2(
            edges2 < finer * edges1,
            qPrintable(QStringLiteral("edge share %1 at 2x, %2 at 1x").arg(edges2).arg(edges1)));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (const QByteArray path = qgetenv(RenderTo); !path.isEmpty())
        return render(QString::fromLocal8Bit(path));
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
