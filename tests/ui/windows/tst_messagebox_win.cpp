// The error box and the Exit question as Windows shows them: its own message box, read from the
// real window while it is up and answered with the keys a user presses.
#include "ApplicationTitle.h"
#include "ErrorBox.h"
#include "ModalDriver.h"
#include "Stopwatch.h"
#include "SystemDialog_win.h"
#include "SystemMessageBox.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

QString textOf(HWND window)
{
    wchar_t text[4096] = {};
    const int length = GetWindowTextW(window, text, int(std::size(text)));
    return QString::fromWCharArray(text, length);
}

QString classOf(HWND window)
{
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, int(std::size(name)));
    return QString::fromWCharArray(name, length);
}

/// What a system message box showed, and how the program went on under it.
struct SystemBoxSeen
{
    QString caption;
    QString text; // its static text
    HICON icon = nullptr;
    QList<int> buttons; // the identifiers of its visible buttons, in their order
    int defaultButton = 0;
    HWND owner = nullptr;
    bool ownerEnabled = true;
    int ticksUnder = 0;            // of a 10 ms timer while the box was up
    QString titleFirst, titleLast; // the application title as the box came and as it went
    bool stillUpAfterRefusals = false;
    QRect frame, okButton, workArea; // in the screen's pixels
};

QRect rectOf(const RECT &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect windowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return rectOf(r);
}

void readBox(HWND box, SystemBoxSeen &seen)
{
    seen.caption = textOf(box);
    seen.frame = windowRect(box);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
    seen.workArea = rectOf(monitor.rcWork);
    if (HWND ok = GetDlgItem(box, IDOK))
        seen.okButton = windowRect(ok);
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const QString kind = classOf(child);
        if (kind.compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0) {
            seen.buttons.append(GetDlgCtrlID(child));
            // The one Enter presses, drawn with the heavier border.
            if ((GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                seen.defaultButton = GetDlgCtrlID(child);
        } else if (kind.compare(QLatin1String("Static"), Qt::CaseInsensitive) == 0) {
            if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            else
                seen.text = textOf(child);
        }
    }
}

/// A key as the user presses it in the box: to its focused control, through the box's own
/// dialog loop.
void pressIn(HWND box, WPARAM key)
{
    HWND focused = GetFocus();
    const HWND target = focused && (focused == box || IsChild(box, focused)) ? focused : box;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

/// Watches for the next system message box from inside the loop that runs it; once it is up,
/// reads it and waits, while it stays up, until `enough` holds of what it saw (timers ticked,
/// the title moved on), presses the `refusals` (keys and commands that must leave it up), then
/// Enter. A box that does not come, or does not go, within the deadline is ended unanswered,
/// and the modal windows up in its place are closed, so that no test hangs on them.
class SystemBoxDriver
{
public:
    SystemBoxDriver(SystemBoxSeen &seen, std::function<bool(const SystemBoxSeen &)> enough,
                    std::function<void(HWND)> refusals = {})
        : m_seen(seen), m_enough(std::move(enough)), m_refusals(std::move(refusals))
    {
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { ++m_ticks; });
        m_ticker.start(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(5);
    }

    bool came() const { return m_came; }

private:
    void poll()
    {
        const HWND box = systemDialogUp();
        if (!box) {
            if (m_answered) {
                m_poll.stop();
            } else if (m_deadline.hasExpired()) {
                m_poll.stop();
                closeModalWindows(); // a box of the toolkit's, say, in its place
            }
            return;
        }
        if (!m_came) {
            m_came = true;
            readBox(box, m_seen);
            m_ticksAtStart = m_ticks;
            m_seen.titleFirst =
                ApplicationTitle::current() ? ApplicationTitle::current()->title() : QString();
            m_deadline.setRemainingTime(8000);
        }
        m_seen.ticksUnder = m_ticks - m_ticksAtStart;
        m_seen.titleLast =
            ApplicationTitle::current() ? ApplicationTitle::current()->title() : QString();
        if (m_deadline.hasExpired()) {
            m_poll.stop();
            EndDialog(box, 0);
            return;
        }
        if (!m_enough(m_seen) || m_answered)
            return;
        if (m_refusals && !m_refused) {
            m_refused = true;
            m_refusals(box);
            return; // the refusals are carried out by the box's loop before the next look
        }
        m_seen.stillUpAfterRefusals = m_refused;
        m_answered = true;
        pressIn(box, VK_RETURN);
    }

    SystemBoxSeen &m_seen;
    std::function<bool(const SystemBoxSeen &)> m_enough;
    std::function<void(HWND)> m_refusals;
    QTimer m_ticker;
    QTimer m_poll;
    QDeadlineTimer m_deadline{5000};
    int m_ticks = 0;
    int m_ticksAtStart = 0;
    bool m_came = false;
    bool m_refused = false;
    bool m_answered = false;
};

HWND handleOf(QWidget &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

} // namespace

class SystemMessageBoxTest : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;

private Q_SLOTS:
    void init()
    {
        QVERIFY(SystemMessageBox::available());
        Unit1::stopwatch() = Stopwatch(Unit1::clockTexts());
        application.emplace(QStringLiteral("Elapsed: 00:01:02"));
    }

    void cleanup()
    {
        delete Unit2::frmSaveOptions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
    }

    void errorBox_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("overADialog");
        QTest::newRow("over the main window, a full stop added")
            << QStringLiteral("Cannot create file C:\\missing\\log.txt")
            << QStringLiteral("Cannot create file C:\\missing\\log.txt.") << false;
        QTest::newRow("over the dialog that is up, an ampersand shown as typed")
            << QStringLiteral("Cannot create file R&D.txt")
            << QStringLiteral("Cannot create file R&D.txt.") << true;
    }
    void errorBox()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(bool, overADialog);

        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QDialog dialog(&form);
        if (overADialog) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        // Counting, so that the title moves on under the box.
        form.Start1Click();

        SystemBoxSeen seen;
        SystemBoxDriver driver(seen, [](const SystemBoxSeen &now) {
            return now.ticksUnder >= 5 && now.titleLast != now.titleFirst;
        });
        const QString caption = application->title();
        showErrorBox(message);
        form.Stop1Click();

        QVERIFY(driver.came());
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.text, shown);
        QCOMPARE(seen.icon, LoadIconW(nullptr, IDI_HAND));
        QCOMPARE(seen.buttons, QList<int>{IDOK});
        QCOMPARE(seen.defaultButton, IDOK);
        QCOMPARE(seen.owner, handleOf(overADialog ? static_cast<QWidget &>(dialog) : form));
        QVERIFY(!seen.ownerEnabled);
        QVERIFY2(seen.ticksUnder >= 5, "the timers stood still under the box");
        QVERIFY2(seen.titleLast != seen.titleFirst, qPrintable(seen.titleLast));
        QVERIFY(IsWindowEnabled(handleOf(form)) || overADialog);
    }

    void longMessageStaysOnTheScreen()
    {
        // A pasted name of thousands of characters, in folders.
        QString name = QStringLiteral("C:\\missing\\");
        while (name.size() < 30000)
            name += QStringLiteral("verylongfoldername\\");
        name += QStringLiteral("log.txt");

        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        SystemBoxSeen seen;
        SystemBoxDriver driver(seen, [](const SystemBoxSeen &) { return true; });
        showErrorBox(QStringLiteral("Cannot create file ") + name);

        QVERIFY(driver.came());
        const QString placed = QStringLiteral("box %1x%2 at (%3,%4) in %5x%6")
                                   .arg(seen.frame.width())
                                   .arg(seen.frame.height())
                                   .arg(seen.frame.x())
                                   .arg(seen.frame.y())
                                   .arg(seen.workArea.width())
                                   .arg(seen.workArea.height());
        QVERIFY2(seen.workArea.contains(seen.frame), qPrintable(placed));
        QVERIFY2(seen.frame.contains(seen.okButton), "the OK button is cut off");
    }

    void exitQuestion_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::newRow("Enter says Yes") << QString();
        QTest::newRow("Esc answers nothing") << QStringLiteral("esc");
        QTest::newRow("the close box answers nothing") << QStringLiteral("close");
    }
    void exitQuestion()
    {
        QFETCH(QString, refused);

        TForm1 form(*application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Start1Click();
        form.Stop1Click();

        SystemBoxSeen seen;
        std::function<void(HWND)> refusals;
        if (refused == QLatin1String("esc"))
            refusals = [](HWND box) { pressIn(box, VK_ESCAPE); };
        else if (refused == QLatin1String("close"))
            refusals = [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); };
        std::unique_ptr<SystemBoxDriver> driver;
        std::shared_ptr<bool> saveOptions;
        pendingExit(form, seen, refusals, driver, saveOptions);
        const int status = runUntilTheProgramEnds();

        QVERIFY(driver->came());
        QCOMPARE(seen.caption, QStringLiteral("Save Log"));
        QCOMPARE(seen.text, QStringLiteral("Would you like to save a log file before you exit?"));
        QCOMPARE(seen.icon, LoadIconW(nullptr, IDI_QUESTION));
        QCOMPARE(seen.buttons, (QList<int>{IDYES, IDNO}));
        QCOMPARE(seen.defaultButton, IDYES);
        QCOMPARE(seen.owner, handleOf(form));
        QVERIFY(!seen.ownerEnabled);
        if (refusals)
            QVERIFY2(seen.stillUpAfterRefusals, qPrintable(refused));
        // Yes: the dialog to save a log came before the end.
        QVERIFY(*saveOptions);
        QCOMPARE(status, 0);
    }

private:
    static void pendingExit(TForm1 &form, SystemBoxSeen &seen, std::function<void(HWND)> refusals,
                            std::unique_ptr<SystemBoxDriver> &driver,
                            std::shared_ptr<bool> &saveOptions)
    {
        QTimer::singleShot(0, &form, [&form, &seen, refusals, &driver, &saveOptions] {
            driver = std::make_unique<SystemBoxDriver>(
                seen, [](const SystemBoxSeen &now) { return now.ticksUnder >= 3; }, refusals);
            saveOptions =
                whenModal<TfrmSaveOptions>(&form, [](TfrmSaveOptions &dialog) { dialog.close(); });
            form.Exit1Click();
        });
    }
};

QTEST_MAIN(SystemMessageBoxTest)
#include "tst_messagebox_win.moc"
