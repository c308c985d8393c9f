/*
 * Checks three decisions of Application with tables of rows: which platform plugins to ask for,
 * which key to try again by its place, and whether to enter the documents folder. The first two
 * get all they need as arguments and are judged by their result alone. The third changes the
 * process's current directory, so its test sets up real folders and puts the directory back.
 */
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
        // Empty when the program asks for nothing and leaves the choice as it is.
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("an X display, nothing chosen: X first, Wayland second")
            << QByteArray() << QByteArrayLiteral(":0") << QByteArrayLiteral("xcb;wayland");
        // QByteArray() is null, as qgetenv() gives for an unset variable, while this one is set
        // but empty; the rows hold both to the same result.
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

    // A key tried again by its place, as the US layout's letter there: only a press that gave a
    // letter of no Latin script, and never one that types text into a field.
    void keyByPlace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("toTextField");
        // The letter the US layout has at the pressed place, 0 where it has none.
        QTest::addColumn<int>("usKey");
        // The key to try instead, 0 for no second try.
        QTest::addColumn<int>("tried");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        // Qt numbers a letter's key by the code point of its capital. The last one, 0x11a, lies
        // past Latin-1's end at 0xff and is still Latin script, so a bare comparison with 0xff
        // would wrongly treat it like the Cyrillic 0x42b.
        const int yeru = 0x42b, sigma = 0x3a3, dalet = 0x5d3, eCaron = 0x11a;
        QTest::newRow("Cyrillic at the S key: S")
            << yeru << none << false << int(Qt::Key_S) << int(Qt::Key_S);
        QTest::newRow("Greek at the S key: S")
            << sigma << none << false << int(Qt::Key_S) << int(Qt::Key_S);
        QTest::newRow("Hebrew at the S key: S")
            << dalet << none << false << int(Qt::Key_S) << int(Qt::Key_S);
        QTest::newRow("with Ctrl: Ctrl's letter")
            << yeru << Qt::KeyboardModifiers(Qt::ControlModifier) << false << int(Qt::Key_S)
            << int(Qt::Key_S);
        QTest::newRow("Cyrillic into a field types itself")
            << yeru << none << true << int(Qt::Key_S) << 0;
        // Shift still types text, so it counts like no modifier here; Ctrl and Alt in the next
        // rows do not.
        QTest::newRow("shifted into a field types itself")
            << yeru << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << int(Qt::Key_S) << 0;
        QTest::newRow("Ctrl in a field is a shortcut, not text")
            << yeru << Qt::KeyboardModifiers(Qt::ControlModifier) << true << int(Qt::Key_X)
            << int(Qt::Key_X);
        QTest::newRow("Alt in a field is a letter of a label")
            << yeru << Qt::KeyboardModifiers(Qt::AltModifier) << true << int(Qt::Key_S)
            << int(Qt::Key_S);
        // As on a German layout, where the key at the US Y gives Z: the user meant Z, so Y is not
        // tried.
        QTest::newRow("a Latin letter counts as the layout has it")
            << int(Qt::Key_Z) << none << false << int(Qt::Key_Y) << 0;
        QTest::newRow("Latin beyond Latin-1 counts too")
            << eCaron << none << false << int(Qt::Key_2) << 0;
        // Key_Escape is 0x01000000, above Unicode's last code point 0x10ffff, so a large key
        // number alone does not make a letter.
        QTest::newRow("a key no layout moves")
            << int(Qt::Key_Escape) << none << false << int(Qt::Key_S) << 0;
        QTest::newRow("no US letter at the place") << yeru << none << false << 0 << 0;
    }
    void keyByPlace()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, toTextField);
        QFETCH(int, usKey);
        QFETCH(int, tried);
        QCOMPARE(Application::keyByPlace(key, modifiers, toTextField, usKey), tried);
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
        // Some other argument in the option's place must not count as the option.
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
        // Remembers that the test itself made the folder, so that the guard removes no folder that
        // was there before.
        const bool made = documentsThere && !QDir(documents).exists();
        if (made)
            QVERIFY(QDir().mkpath(documents));
        // An existing folder is the user's and is not moved away for the test; the row is skipped
        // instead.
        if (!documentsThere && QDir(documents).exists())
            QSKIP("the user's documents folder is there already");
        // Declared before the guard and so destroyed after it: the process has left the folder by
        // the time it is removed.
        QTemporaryDir start;
        QVERIFY(start.isValid());
        const QString before = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
            // rmdir() removes only an empty folder, so anything put there meanwhile stays.
            if (made)
                QDir().rmdir(documents);
        });
        QVERIFY(QDir::setCurrent(start.path()));

        Application::enterDocumentsIfAsked(arguments);
        // Both sides are resolved, since a temporary folder may be reached through a symbolic link
        // and the current directory then reads differently from start.path().
        QCOMPARE(QDir::current().canonicalPath(),
                 entered ? QDir(documents).canonicalPath() : QDir(start.path()).canonicalPath());
    }
};

// Runs the slots without an application object, so the functions under test must work before one
// exists.
QTEST_APPLESS_MAIN(ApplicationTest)
#include "tst_application.moc"
