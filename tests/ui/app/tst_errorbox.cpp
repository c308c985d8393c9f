#include "ApplicationTitle.h"
#include "ErrorBox.h"
#include "ModalDriver.h"
#include "SystemMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <optional>

/// The error box for messages far longer than the screen holds, on whatever screen the
/// platform gives (CTest runs it at 1024 x 768 and 1920 x 1080 too).
class ErrorBoxTest : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    std::unique_ptr<QWidget> mainWindow;

    /// A name `length` characters long: `folder` repeated, then a file's name.
    static QString nameOf(const QString &folder, int length)
    {
        const QString end = QStringLiteral("/the-file-name.txt");
        QString name = QStringLiteral("missing/");
        while (name.size() + folder.size() + end.size() <= length)
            name += folder;
        return name + QString(length - name.size() - end.size(), QLatin1Char('x')) + end;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cases here read the toolkit's message box; Windows gets the system's in its place.
        SystemMessageBox::useToolkitBoxes();
        // The screen CTest asked for, where it asked for one: a size that did not take would
        // check the default screen twice.
        const QByteArray asked = qgetenv("TOLVANIC_SCREEN");
        if (!asked.isEmpty()) {
            const QSize size = QGuiApplication::primaryScreen()->size();
            QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                     QString::fromLatin1(asked));
        }
    }

    void init()
    {
        application.emplace(QStringLiteral("Tolvanic Stopwatch"));
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(300, 200);
        application->setMainWindow(mainWindow.get());
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    }

    void cleanup()
    {
        application->setMainWindow(nullptr);
        mainWindow.reset();
        application.reset();
    }

    void fitsTheScreenWithItsOkButton_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("length");
        QTest::newRow("a pasted path of 30,000 characters")
            << QStringLiteral("verylongfoldername/") << 30000;
        QTest::newRow("one word of 30,000 characters") << QStringLiteral("x") << 30000;
        QTest::newRow("words of 30,000 characters")
            << QStringLiteral("very long folder name/") << 30000;
    }
    void fitsTheScreenWithItsOkButton()
    {
        QFETCH(QString, folder);
        QFETCH(int, length);
        const QString message = QStringLiteral("Cannot create file ") + nameOf(folder, length);

        QRect frame, available, client, ok, label, needed;
        MessageBoxSeen seen;
        const auto came = answerMessageBox(mainWindow.get(), seen, [&](QMessageBox &box) {
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            frame = box.frameGeometry();
            client = box.geometry();
            available = box.screen()->availableGeometry();
            const QAbstractButton *button = box.button(QMessageBox::Ok);
            ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            const auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(text);
            label = QRect(text->mapToGlobal(text->contentsRect().topLeft()),
                          text->contentsRect().size());
            needed = text->fontMetrics().boundingRect(label, Qt::TextWordWrap, text->text());
            box.button(QMessageBox::Ok)->click();
        });
        showErrorBox(message);
        QVERIFY(*came);

        const QString placed =
            QStringLiteral("frame %1x%2 at (%3,%4) in %5x%6, client %7x%8 at (%9,%10)")
                .arg(frame.width())
                .arg(frame.height())
                .arg(frame.x())
                .arg(frame.y())
                .arg(available.width())
                .arg(available.height())
                .arg(client.width())
                .arg(client.height())
                .arg(client.x())
                .arg(client.y());
        // At a scale of 125 %, Qt rounds the frame and the client to device-independent pixels
        // apart: by a pixel, either way.
        QVERIFY2(frame.adjusted(-1, -1, 1, 1).contains(client), qPrintable(placed));
        QVERIFY2(available.contains(frame), qPrintable(placed));
        QVERIFY2(client.contains(ok), "the OK button is cut off");
        QVERIFY2(!ok.intersects(label), "the OK button covers the text");
        QVERIFY2(label.contains(needed), "the text runs out of its label");
        // Cut in the middle, as the screen cannot hold it.
        QVERIFY(seen.labelText.contains(QChar(0x2026)));
    }
};

QTEST_MAIN(ErrorBoxTest)
#include "tst_errorbox.moc"
