// The main window's menus and focus cue as Windows draws its own: the rows of its menus, one
// size of text for the bar and the drop-downs, and the focus hidden until the keyboard is used.
// Run under Wine at each of Windows' scales (tests/windows/test_layout_at_scales.py).
#include "ApplicationTitle.h"
#include "FocusCues.h"
#include "MenuRows.h"
#include "Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QtMath>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

// Heights in the screen's pixels. The row and frame fields stay 0 unless measuringProc() has seen
// the menu up, which is how a caller can tell that nothing was measured.
struct NativeMenu
{
    int textHeight = 0;
    int item = 0;
    int separator = 0;
    int frame = 0;
};

// A window procedure is handed no context of the test's, so the menu goes in and the measurements
// come out through these two.
HMENU measuredMenu = nullptr;
NativeMenu measured;

// Windows sends WM_ENTERIDLE to a menu's owner once the menu is up and waiting for input, with the
// popup's window in lParam. That is the moment when its rows can be measured.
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
        // The second text row is taken to be as high as the first. With items of 19, a separator
        // of 9 and a popup of 53, the rows make 47 and the frame is (53 - 47) / 2 = 3 at top and
        // bottom.
        const int rows = 2 * measured.item + measured.separator;
        measured.frame = (int(popup.bottom - popup.top) - rows) / 2;
        // Ends the menu's own message loop, so that TrackPopupMenu() returns; without it the test
        // would wait for a user.
        EndMenu();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A drop-down of the system's own, in its menu font: two rows of text round a separator,
// measured while it is up.
NativeMenu nativeMenu()
{
    // Cleared first, so that an earlier call's numbers cannot pass for this one's.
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
    // Blocks in the menu's message loop until measuringProc() calls EndMenu(); the row and frame
    // heights are in place when it returns.
    TrackPopupMenu(measuredMenu, TPM_LEFTALIGN, 40, 40, 0, owner, nullptr);

    NONCLIENTMETRICSW metrics{};
    // The system reads the structure's size from here and refuses the call without it.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = GetDC(owner);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    measured.textHeight = int(text.tmHeight);
    // A font may not be deleted while a device context holds it, so the old one is selected back
    // first.
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
    DeleteObject(font);
    DestroyMenu(measuredMenu);
    DestroyWindow(owner);
    // Frees the class name for another registration, which needs the class's window destroyed
    // beforehand.
    UnregisterClassW(L"MenuMeasure", windowClass.hInstance);
    return measured;
}

// Where a menu's text and shortcut start in the row of its widest item, and its width, in
// the screen's pixels: the first dark column after the frame, the first after the text's own
// advance, and the whole window.
struct HorizontalLook
{
    int text = 0;
    int shortcut = 0;
    int width = 0;
};

// Goes column by column, so the result is the leftmost column with a pixel darker than grey 96.
// The bottom line is exclusive, and -1 means that no such pixel was found.
int firstDark(const QImage &image, int from, int top, int bottom)
{
    for (int x = from; x < image.width(); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (qGray(image.pixel(x, y)) < 96)
                return x;
        }
    }
    return -1;
}

HorizontalLook lookOf(const QImage &image, const QRect &row, int textAdvance)
{
    HorizontalLook look;
    look.text = firstDark(image, row.left(), row.top(), row.bottom());
    // The search starts where the text's own advance ends, so none of its letters is taken for the
    // shortcut: with the text at 20 and an advance of 50, it begins at column 70.
    look.shortcut = firstDark(image, look.text + textAdvance, row.top(), row.bottom());
    look.width = image.width();
    return look;
}

// The Stopwatch menu's items, as a menu of the system's own is given them.
const wchar_t *const stopwatchItems[] = {L"Start\tS",     L"Stop\tEsc",        L"Reset\tR",
                                         nullptr,         L"Save Log\tCtrl+S", nullptr,
                                         L"E&xit\tCtrl+X"};
// Index of "Save Log" in the list above, the separators counted. It must follow any change of
// order there, since the test measures the same caption in the program's menu.
const int widestItem = 4;

// What nativeLook() and shootingProc() share: the menu goes in, the picture and the widest item's
// row in it come out.
HMENU lookedAtMenu = nullptr;
QImage nativeShot;
QRect nativeRow;

// Takes the picture while the menu waits for input, as measuringProc() takes its heights, then
// ends the menu so that nativeLook() can go on.
LRESULT CALLBACK shootingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
        const HWND popup = reinterpret_cast<HWND>(lParam);
        RECT bounds{};
        GetWindowRect(popup, &bounds);
        // The items' rectangles are the system's, in coordinates of its own: their sizes, from the
        // frame, place the row.
        RECT item{};
        // Sums the heights of the rows above the widest item: three items of 19 and a separator of
        // 9 make 66.
        int top = 0;
        for (int i = 0; i < widestItem; ++i) {
            GetMenuItemRect(window, lookedAtMenu, UINT(i), &item);
            top += int(item.bottom - item.top);
        }
        GetMenuItemRect(window, lookedAtMenu, widestItem, &item);
        const int width = int(bounds.right - bounds.left);
        const int height = int(bounds.bottom - bounds.top);
        // The frame is worked out from the width and used for the top as well. A popup of 140 with
        // items of 134 has a frame of 3, so a row with 66 above it starts at 3 + 66 = 69.
        const int frame = (width - int(item.right - item.left)) / 2;
        nativeRow =
            QRect(frame, frame + top, int(item.right - item.left), int(item.bottom - item.top));
        HDC screen = GetWindowDC(popup);
        HDC memory = CreateCompatibleDC(screen);
        // Made to match the popup's context, not the memory one, which starts out with a
        // monochrome bitmap and would give a picture without colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Drawn into a bitmap of the test's own rather than read back from the screen.
        PrintWindow(popup, memory, 0);
        nativeShot = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF c = GetPixel(memory, x, y);
                nativeShot.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        }
        // The bitmap has to leave the context before it can be deleted.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(popup, screen);
        EndMenu();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The system's own drop-down with the Stopwatch menu's items, as it is drawn in its menu font.
HorizontalLook nativeLook(int textAdvance)
{
    // A null picture afterwards means that shootingProc() never got its turn; the function then
    // returns zeros, which the caller's checks reject.
    nativeShot = {};
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = shootingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MenuShoot";
    RegisterClassW(&windowClass);
    HWND owner = CreateWindowW(L"MenuShoot", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    lookedAtMenu = CreatePopupMenu();
    UINT id = 1;
    for (const wchar_t *item : stopwatchItems) {
        if (item)
            AppendMenuW(lookedAtMenu, MF_STRING, id++, item);
        else
            AppendMenuW(lookedAtMenu, MF_SEPARATOR, 0, nullptr);
    }
    ShowWindow(owner, SW_SHOW);
    SetForegroundWindow(owner);
    // Returns after shootingProc() has ended the menu, with the picture and the row filled in.
    TrackPopupMenu(lookedAtMenu, TPM_LEFTALIGN, 40, 40, 0, owner, nullptr);
    DestroyMenu(lookedAtMenu);
    DestroyWindow(owner);
    UnregisterClassW(L"MenuShoot", windowClass.hInstance);
    if (nativeShot.isNull())
        return {};
    if (!qEnvironmentVariableIsEmpty("TOLVANIC_MENU_SHOTS"))
        nativeShot.save(qEnvironmentVariable("TOLVANIC_MENU_SHOTS") +
                        QStringLiteral("/native-%1.png").arg(GetDpiForSystem()));
    return lookOf(nativeShot, nativeRow, textAdvance);
}

// The user's choice to see focus cues always, set for the test; Windows' own default is off,
// Wine's on.
class KeyboardCuesSetting
{
public:
    explicit KeyboardCuesSetting(BOOL always)
    {
        // The user's value is read before it is overwritten, and the destructor puts it back even
        // when a failed check leaves the test function early.
        SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &m_saved, 0);
        set(always);
    }
    ~KeyboardCuesSetting() { set(m_saved); }

private:
    static void set(BOOL always)
    {
        // This setting takes its value in the pointer argument itself, not behind it, hence the
        // cast. The last 0 keeps the change out of the user's profile and tells no other windows
        // of it.
        SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void *>(INT_PTR(always)), 0);
    }
    BOOL m_saved = FALSE;
};

} // namespace

// Each row gets a form of its own from init(), so a menu font or a focus state set by one does not
// carry over to the next.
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
        // The form was built from the application object and so is destroyed before it.
        form.reset();
        application.reset();
    }

    void rowsAreTheSystemsOwn()
    {
        const NativeMenu native = nativeMenu();
        // Zero would mean that the system's menu was never measured, and the comparisons below
        // would say nothing.
        QVERIFY(native.item > 0);
        const std::optional<MenuRows> rows = systemMenuRows(native.textHeight, 0);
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
        // Found by object name, so the strings in the data rows have to match the names the form
        // gives its menus.
        auto *dropDown = form->findChild<QMenu *>(menu);
        QVERIFY(dropDown);
        // Unlike exec(), popup() returns at once, which lets the test measure the menu while it is
        // open.
        dropDown->popup(form->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(dropDown));

        const QFontMetricsF bar(form->menuBar()->font());
        const QFontMetricsF items(dropDown->font());
        QCOMPARE(items.height(), bar.height());
        // Two faces can share a height, so the width of a caption is compared too.
        QCOMPARE(items.horizontalAdvance(QStringLiteral("Save Log")),
                 bar.horizontalAdvance(QStringLiteral("Save Log")));

        const qreal scale = dropDown->devicePixelRatioF();
        // The font's height is in logical pixels and the system's rows are in the screen's, so it
        // is scaled first: 16 at 125 % is asked for as 20.
        const std::optional<MenuRows> rows = systemMenuRows(qRound(items.height() * scale), 0);
        QVERIFY(rows);
        for (QAction *action : dropDown->actions()) {
            const int height = dropDown->actionGeometry(action).height();
            const int expected = action->isSeparator() ? rows->separator : rows->item;
            // Qt's rows are whole logical pixels, which need not scale to whole screen pixels: 15
            // at 125 % is 18.75 against a system row of 19. Less than one pixel of difference is
            // allowed for that.
            QVERIFY2(qAbs(height * scale - expected) < 1,
                     qPrintable(
                         QStringLiteral("%1: %2 logical pixels, the system's row %3 screen pixels")
                             .arg(action->text())
                             .arg(height)
                             .arg(expected)));
        }
        dropDown->close();
    }

    // The number picks one entry of the two arrays at the end of the test, so that each measure
    // passes or fails under its own name.
    void dropDownsHaveTheSystemsMargins_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("text start") << 0;
        QTest::newRow("shortcut start") << 1;
        QTest::newRow("width") << 2;
    }

    void dropDownsHaveTheSystemsMargins()
    {
        QFETCH(int, which);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QMenu *dropDown = form->Stopwatch1;
        // Ours in the system's menu font, which is not the bar's that it has, for the same text.
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        QFont font(QString::fromWCharArray(metrics.lfMenuFont.lfFaceName));
        // In points, which keep the size in the screen's pixels at every scale.
        font.setPointSizeF(qAbs(metrics.lfMenuFont.lfHeight) * 72.0 /
                           (96 * QGuiApplication::primaryScreen()->devicePixelRatio()));
        dropDown->setFont(font);
        dropDown->popup(form->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(dropDown));
        const qreal scale = dropDown->devicePixelRatioF();
        // Rounded up, so that the search for the shortcut starts past the text: 48.3 logical
        // pixels at 125 % are 60.4, taken as 61. The same advance serves both menus, which show
        // this caption in the same font.
        const int advance = qCeil(
            QFontMetricsF(dropDown->font()).horizontalAdvance(QStringLiteral("Save Log")) * scale);
        const QImage ours = dropDown->grab().toImage();
        const QRect row = dropDown->actionGeometry(form->SaveLog1);
        // One pixel is left off at either side, which keeps a dark line at the row's edge from
        // being read as the start of the text.
        const QRect rowPixels(qRound(row.x() * scale) + 1, qRound(row.y() * scale),
                              qRound(row.width() * scale) - 2, qRound(row.height() * scale));
        const HorizontalLook mine = lookOf(ours, rowPixels, advance);
        dropDown->close();
        // Both menus' pictures, for a look side by side, where a folder is named for them.
        if (!qEnvironmentVariableIsEmpty("TOLVANIC_MENU_SHOTS"))
            ours.save(qEnvironmentVariable("TOLVANIC_MENU_SHOTS") +
                      QStringLiteral("/ours-%1.png").arg(GetDpiForSystem()));

        const HorizontalLook native = nativeLook(advance);
        // A width of 0 means that no picture was taken, and a start of -1 that nothing dark was
        // found in the row.
        QVERIFY(native.width > 0);
        QVERIFY(native.text > 0);
        QVERIFY(native.shortcut > 0);
        const int measured[] = {mine.text, mine.shortcut, mine.width};
        const int expected[] = {native.text, native.shortcut, native.width};
        // Two screen pixels either way are allowed between the two drawings.
        QVERIFY2(qAbs(measured[which] - expected[which]) <= 2,
                 qPrintable(QStringLiteral("%1 screen pixels, the system's %2")
                                .arg(measured[which])
                                .arg(expected[which])));
    }

    // With the setting off, Tab and Alt bring the cue out and a letter does not; with it on, the
    // cue is there from the start and the letter changes nothing.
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
        // In force before the form is shown, and undone when the function returns.
        const KeyboardCuesSetting setting(alwaysShown);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCheckBox *box = form->CheckBox1;
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(FocusCues::shown(*form), shownAtStart);
        // The reference for both comparisons below: the focused box before any key, with the cue
        // in it only in the "shown always" row.
        const QImage atStart = box->grab().toImage();

        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(FocusCues::shown(*form), shownAfter);
        // The cue on the screen: the box keeps the focus, drawn with or without it.
        form->activateWindow();
        // Tab can carry the focus elsewhere, so the box is given it back, for a reason that is not
        // the keyboard.
        box->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(box->hasFocus());
        // The picture must change just when the cue's state did: for Tab and Alt it differs from
        // the start, for the other two rows it is the same.
        QCOMPARE(box->grab().toImage() != atStart, shownAfter != shownAtStart);
        box->setFocus(Qt::OtherFocusReason);
        box->clearFocus();
        // Without the focus the box has no cue, so it matches the first picture where that one had
        // none and differs from it in the "shown always" row.
        QCOMPARE(box->grab().toImage() == atStart, !shownAtStart);
    }
};

QTEST_MAIN(MenuLookTest)
#include "tst_menulook_win.moc"
