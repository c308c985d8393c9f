#include "KeyPlace.h"

#include <QKeyEvent>
#include <QTest>

class KeyPlaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // X and Wayland both name a key by its evdev code plus 8, in every layout.
    void usKeyAtThePlace_data()
    {
        QTest::addColumn<quint32>("keycode");
        QTest::addColumn<int>("key");
        QTest::newRow("the S key") << 39u << int(Qt::Key_S);
        QTest::newRow("the R key") << 27u << int(Qt::Key_R);
        QTest::newRow("the X key") << 53u << int(Qt::Key_X);
        QTest::newRow("the first letter of the top row") << 24u << int(Qt::Key_Q);
        QTest::newRow("the last letter of the bottom row") << 58u << int(Qt::Key_M);
        QTest::newRow("a digit") << 10u << int(Qt::Key_1);
        QTest::newRow("the last digit") << 19u << int(Qt::Key_0);
        QTest::newRow("Esc has no letter") << 9u << 0;
        QTest::newRow("F1 has no letter") << 67u << 0;
        QTest::newRow("a comma is no letter") << 59u << 0;
        QTest::newRow("no key told") << 0u << 0;
        QTest::newRow("past every key") << 100000u << 0;
    }
    void usKeyAtThePlace()
    {
        QFETCH(quint32, keycode);
        QFETCH(int, key);
        // Another layout's letter there: the place decides, not what the layout made of it.
        const QKeyEvent press(QEvent::KeyPress, 0x42b, Qt::NoModifier, keycode, 0, 0,
                              QStringLiteral("\u044b"));
        QCOMPARE(KeyPlace::usKey(press), key);
    }
};

QTEST_MAIN(KeyPlaceTest)
#include "tst_keyplace_linux.moc"
