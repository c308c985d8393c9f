#include "Application.h"
#include "ProductInfo.h"

#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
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
        QCOMPARE(Application::platformRequest(chosen, display), request);
    }

    // The Start-menu shortcut's option: the user's documents become the current folder, where
    // there is such a folder; without the option, or without the folder, it stays as it was.
    void documentsOnlyWhenAsked_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("documentsThere");
        QTest::addColumn<bool>("entered");
        const QString program = QStringLiteral("tolvanic-stopwatch");
        QTest::newRow("asked") << QStringList{program, ProductInDocumentsOption()} << true << true;
        QTest::newRow("not asked") << QStringList{program} << true << false;
        QTest::newRow("asked, as a file name")
            << QStringList{program, QStringLiteral("x.txt")} << true << false;
        QTest::newRow("asked, no such folder")
            << QStringList{program, ProductInDocumentsOption()} << false << false;
    }
    void documentsOnlyWhenAsked()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, documentsThere);
        QFETCH(bool, entered);
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!documents.isEmpty());
        const bool made = documentsThere && !QDir(documents).exists();
        if (made)
            QVERIFY(QDir().mkpath(documents));
        if (!documentsThere && QDir(documents).exists())
            QSKIP("the user's documents folder is there already");
        QTemporaryDir start;
        QVERIFY(start.isValid());
        const QString before = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
            if (made)
                QDir().rmdir(documents);
        });
        QVERIFY(QDir::setCurrent(start.path()));

        Application::enterDocumentsIfAsked(arguments);
        QCOMPARE(QDir::current().canonicalPath(),
                 entered ? QDir(documents).canonicalPath() : QDir(start.path()).canonicalPath());
    }
};

QTEST_APPLESS_MAIN(ApplicationTest)
#include "tst_application.moc"
