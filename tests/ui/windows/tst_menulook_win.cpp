// The main window's menus and focus cue as Windows draws its own: the rows of its menus, one
// size of text for the bar and the drop-downs, and the focus hidden until the keyboard is used.
// Run under Wine at each of Windows' scales (tests/windows/test_layout_at_scales.py).
#include "ApplicationTitle.h"
#include "FocusCues.h"
#include "MenuRows.h"
#include "Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <windows.h>

#include <memory>
#include <optional>

namespace {

struct NativeMenu
{
    int textHeight = 0;
    int item = 0;
    int separator = 0;
    int frame = 0;
};

HMENU measuredMenu = nullptr;
NativeMenu measured;

LRESULT CALLBACK measuringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
        RECT item{};
        RECT separator{};
        GetMenuItemRect(window, measuredMenu, 0, &item);
        GetMenuItemRect(window, measuredMenu, 1, &separator);
        RECT popup{};
        GetWindowRect(reinterpret_cast<HWND>(lParam), &popup);
        measured.item = int(item.bottom - item.top);
        measured.separator = int(separator.bottom - separator.top);
        const int rows = 2 * measured.item + measured.separator;
        measured.frame = (int(popup.bottom - popup.top) - rows) / 2;
        EndMenu();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A drop-down of the system's own, in its menu font: two rows of text round a separator,
// measured while it is up.
NativeMenu nativeMenu()
{
    measured = {};
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = measuringProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MenuMeasure";
    RegisterClassW(&windowClass);
    HWND owner = CreateWindowW(L"MenuMeasure", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    measuredMenu = CreatePopupMenu();
    AppendMenuW(measuredMenu, MF_STRING, 1, L"Start\tS");
    AppendMenuW(measuredMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(measuredMenu, MF_STRING, 2, L"E&xit\tCtrl+X");
    ShowWindow(owner, SW_SHOW);
    SetForegroundWindow(owner);
    TrackPopupMenu(measuredMenu, TPM_LEFTALIGN, 40, 40, 0, owner, nullptr);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = GetDC(owner);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    measured.textHeight = int(text.tmHeight);
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
    DeleteObject(font);
    DestroyMenu(measuredMenu);
    DestroyWindow(owner);
    UnregisterClassW(L"MenuMeasure", windowClass.hInstance);
    return measured;
}

// The user's choice to see focus cues always, set for the test; Windows' own default is off,
// Wine's on.
class KeyboardCuesSetting
{
public:
    explicit KeyboardCuesSetting(BOOL always)
    {
        SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &m_saved, 0);
        set(always);
    }
    ~KeyboardCuesSetting() { set(m_saved); }

private:
    static void set(BOOL always)
    {
        SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void *>(INT_PTR(always)), 0);
    }
    BOOL m_saved = FALSE;
};

} // namespace

class MenuLookTest : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    std::unique_ptr<TForm1> form;

private Q_SLOTS:
    void initTestCase()
    {
        qInfo("scale %g, of the screen", QGuiApplication::primaryScreen()->devicePixelRatio());
    }
    void init()
    {
        application.emplace(QStringLiteral("Tolvanic Stopwatch"));
        form = std::make_unique<TForm1>(*application);
    }
    void cleanup()
    {
        form.reset();
        application.reset();
    }

    void rowsAreTheSystemsOwn()
    {
        const NativeMenu native = nativeMenu();
        QVERIFY(native.item > 0);
        const std::optional<MenuRows> rows = systemMenuRows(native.textHeight);
        QVERIFY(rows);
        QCOMPARE(rows->item, native.item);
        QCOMPARE(rows->separator, native.separator);
        QCOMPARE(rows->frame, native.frame);
    }

    void dropDownsHaveTheBarsTextAndTheSystemsRows_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("Stopwatch") << QStringLiteral("Stopwatch1");
        QTest::newRow("Help") << QStringLiteral("Help1");
    }

    void dropDownsHaveTheBarsTextAndTheSystemsRows()
    {
        QFETCH(QString, menu);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *dropDown = form->findChild<QMenu *>(menu);
        QVERIFY(dropDown);
        dropDown->popup(form->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(dropDown));

        const QFontMetricsF bar(form->menuBar()->font());
        const QFontMetricsF items(dropDown->font());
        QCOMPARE(items.height(), bar.height());
        QCOMPARE(items.horizontalAdvance(QStringLiteral("Save Log")),
                 bar.horizontalAdvance(QStringLiteral("Save Log")));

        const qreal scale = dropDown->devicePixelRatioF();
        const std::optional<MenuRows> rows = systemMenuRows(qRound(items.height() * scale));
        QVERIFY(rows);
        for (QAction *action : dropDown->actions()) {
            const int height = dropDown->actionGeometry(action).height();
            const int expected = action->isSeparator() ? rows->separator : rows->item;
            QVERIFY2(qAbs(height * scale - expected) < 1,
                     qPrintable(
                         QStringLiteral("%1: %2 logical pixels, the system's row %3 screen pixels")
                             .arg(action->text())
                             .arg(height)
                             .arg(expected)));
        }
        dropDown->close();
    }

    void focusCuesFollowTheKeyboard_data()
    {
        QTest::addColumn<bool>("alwaysShown");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shownAtStart");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("Tab") << false << int(Qt::Key_Tab) << false << true;
        QTest::newRow("Alt") << false << int(Qt::Key_Alt) << false << true;
        QTest::newRow("a letter") << false << int(Qt::Key_A) << false << false;
        QTest::newRow("shown always") << true << int(Qt::Key_A) << true << true;
    }

    void focusCuesFollowTheKeyboard()
    {
        QFETCH(bool, alwaysShown);
        QFETCH(int, key);
        QFETCH(bool, shownAtStart);
        QFETCH(bool, shownAfter);
        const KeyboardCuesSetting setting(alwaysShown);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCheckBox *box = form->CheckBox1;
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(FocusCues::shown(*form), shownAtStart);
        const QImage atStart = box->grab().toImage();

        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(FocusCues::shown(*form), shownAfter);
        // The cue on the screen: the box keeps the focus, drawn with or without it.
        form->activateWindow();
        box->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->grab().toImage() != atStart, shownAfter != shownAtStart);
        box->setFocus(Qt::OtherFocusReason);
        box->clearFocus();
        QCOMPARE(box->grab().toImage() == atStart, !shownAtStart);
    }
};

QTEST_MAIN(MenuLookTest)
#include "tst_menulook_win.moc"
