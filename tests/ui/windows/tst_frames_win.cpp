// The frames Windows gives the program's windows, read from the windows' own style bits, and
// the main window started maximized, measured against the screen's work area.
#include "About.h"
#include "ApplicationTitle.h"
#include "ControlSurface.h"
#include "ErrorBox.h"
#include "ModalDriver.h"
#include "SystemDialog_win.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

HWND handleOf(QWidget &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

RECT workAreaOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// What Windows draws and lets the user do with the border and the title: a caption, a border
// that sizes nothing and no Maximize.
void checkFixedFrame(HWND window)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const QByteArray bits = QByteArray::number(qulonglong(style), 16);
    QVERIFY2((style & WS_CAPTION) == WS_CAPTION, bits.constData());
    QVERIFY2(!(style & WS_THICKFRAME), bits.constData());
    QVERIFY2(!(style & WS_MAXIMIZEBOX), bits.constData());
}

void checkFixedFrame(QWidget &window)
{
    checkFixedFrame(handleOf(window));
}

} // namespace

class FramesTest : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    std::unique_ptr<TForm1> form;

    void showForm(LaunchShow how)
    {
        form = std::make_unique<TForm1>(*application);
        application->showMainWindow(how);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

private Q_SLOTS:
    void init()
    {
        Unit1::stopwatch() = Stopwatch(Unit1::clockTexts());
        application.emplace(QStringLiteral("Tolvanic Stopwatch"));
    }
    void cleanup()
    {
        form.reset();
        application.reset();
    }

    void everyWindowHasAFixedFrame_data()
    {
        QTest::addColumn<std::function<void()>>("open");
        QTest::newRow("About") << std::function<void()>([this] { ShowAboutBox(u',', form.get()); });
        QTest::newRow("error box")
            << std::function<void()>([] { showErrorBox(QStringLiteral("Cannot create file")); });
        QTest::newRow("Save Options") << std::function<void()>(
            [this] { Unit2::createSaveOptions(Unit1::stopwatch(), *application)->exec(); });
        QTest::newRow("Exit question") << std::function<void()>(
            [this] { Unit2::exitOfferingToSave(Unit1::stopwatch(), *application); });
    }

    void everyWindowHasAFixedFrame()
    {
        QFETCH(std::function<void()>, open);
        showForm(LaunchShow::Normal);
        checkFixedFrame(*form);
        QObject row; // no poller outlives its row
        const auto came = whenModal<QWidget>(&row, [](QWidget &window) {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            checkFixedFrame(window);
            closeModalWindows();
        });
        // The message boxes are the system's, of no widget: read by their window.
        bool systemBox = false;
        QTimer systemPoll;
        connect(&systemPoll, &QTimer::timeout, &row, [&] {
            if (const HWND box = systemDialogUp()) {
                systemPoll.stop();
                systemBox = true;
                checkFixedFrame(box);
                EndDialog(box, 0);
            }
        });
        systemPoll.start(5);
        open();
        QVERIFY(*came || systemBox);
    }

    void startedMaximizedFillsTheWorkArea()
    {
        showForm(LaunchShow::Maximized);
        const HWND window = handleOf(*form);
        QTRY_VERIFY(IsZoomed(window));
        const RECT work = workAreaOf(window);
        RECT frame{};
        GetWindowRect(window, &frame);
        // A maximized window's border lies past the work area's edges.
        QVERIFY(frame.left <= work.left && frame.top <= work.top);
        QVERIFY(frame.right >= work.right && frame.bottom >= work.bottom);
        RECT client{};
        GetClientRect(window, &client);
        const qreal ratio = form->devicePixelRatioF();
        QCOMPARE(qRound(form->surface()->width() * ratio), int(client.right));
        QCOMPARE(qRound((form->surface()->geometry().bottom() + 1) * ratio), int(client.bottom));
    }

    // The user's ways to maximize: a double-click on the title, which Windows turns into
    // Maximize only for a window that has the button, and Maximize sent as a command, which
    // the window gives back.
    void theUserCannotMaximize_data()
    {
        QTest::addColumn<UINT>("message");
        QTest::addColumn<WPARAM>("what");
        QTest::newRow("double-click on the title") << UINT(WM_NCLBUTTONDBLCLK) << WPARAM(HTCAPTION);
        QTest::newRow("the Maximize command") << UINT(WM_SYSCOMMAND) << WPARAM(SC_MAXIMIZE);
    }

    void theUserCannotMaximize()
    {
        QFETCH(UINT, message);
        QFETCH(WPARAM, what);
        showForm(LaunchShow::Maximized);
        const HWND window = handleOf(*form);
        QTRY_VERIFY(IsZoomed(window));
        SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        QTRY_VERIFY(!IsZoomed(window) && !form->isMaximized());
        const QSize normal = form->size();
        QCOMPARE(form->minimumSize(), form->maximumSize());
        checkFixedFrame(*form);

        SendMessageW(window, message, what, 0);
        QTest::qWait(200);
        QTRY_VERIFY(!IsZoomed(window));
        QVERIFY(!form->isMaximized());
        QCOMPARE(form->size(), normal);
    }
};

QTEST_MAIN(FramesTest)
#include "tst_frames_win.moc"
