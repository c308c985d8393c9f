/*
 * Checks which platform list Application::platformRequest returns for a chosen platform and an X
 * display. Both come in as arguments, so the rows do not depend on the environment the test runs
 * in. Only a display with no choice made gives a list; the other rows expect an empty answer.
 */
#include "Application.h"

#include <QTest>

class ApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void platformRequest_data()
    {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("an X display, nothing chosen: X first, Wayland second")
            << QByteArray() << QByteArrayLiteral(":0") << QByteArrayLiteral("xcb;wayland");
        QTest::newRow("an empty choice counts as none")
            << QByteArrayLiteral("") << QByteArrayLiteral(":1") << QByteArrayLiteral("xcb;wayland");
        QTest::newRow("no X display: Qt's own choice")
            << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("an empty X display is none")
            << QByteArray() << QByteArrayLiteral("") << QByteArray();
        QTest::newRow("the user's Wayland wins over a display")
            << QByteArrayLiteral("wayland") << QByteArrayLiteral(":0") << QByteArray();
        QTest::newRow("the user's own list wins")
            << QByteArrayLiteral("wayland;xcb") << QByteArrayLiteral(":0") << QByteArray();
    }
    void platformRequest()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, request);
        // QByteArray compares null and empty as equal, so this does not tell which of the two came
        // back.
        QCOMPARE(Application::platformRequest(chosen, display), request);
    }
};

// Makes no application object; the static call is tested without one.
QTEST_APPLESS_MAIN(ApplicationTest)
#include "tst_application.moc"
