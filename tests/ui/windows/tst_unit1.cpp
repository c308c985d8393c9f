/*
 * Drives the stopwatch window with synthetic mouse, key, timer and accessibility events and checks
 * the count, captions, colours and window states they leave. init() puts a new Stopwatch in the
 * shared Unit1::stopwatch(), and open() then builds the application title and the window on top of
 * it; cleanup() takes both down, window first. Mouse steps written as short strings go through
 * play() straight to the control surface, or through playInWindow() to the window, with place()
 * turning names into surface points. A function ending in _data fills the table that its namesake
 * reads back with QFETCH, row by row. Many cases call the tick handlers themselves instead of
 * waiting; a few let the real timers run.
 */
#include "AppError.h"
#include "ApplicationTitle.h"
#include "ControlSurface.h"
#include "ErrorBox.h"
#include "LocaleSettings.h"
#include "ModalDriver.h"
#include "ReadingOrderCheck.h"
#include "SettingsChange.h"
#include "SystemMessageBox.h"
#include "Unit1.h"
#include "WindowTitle.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <memory>
#include <optional>

namespace {

// The colours expected of the painted words: yellow for Label1, red for Label2 and lime for Label4
// when highlighted, white at rest. They are compared exactly, also pixel by pixel in a grabbed
// image, so a slightly different shade in the window fails.
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor Lime(0, 255, 0);
const QColor White(255, 255, 255);

/// Where the last move, or the pointer's entering, reached a widget.
struct MoveRecorder : QObject
{
    // Qt drops an event filter when the filter object is destroyed, so a recorder on the stack
    // watches for just its own scope.
    explicit MoveRecorder(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Mouse moves and enter events both derive from QSinglePointEvent, which the cast below
        // needs. An event type added here must derive from it too.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            at = static_cast<QSinglePointEvent *>(event)->position().toPoint();
        // False lets the event go on to the widget; true would swallow it, and the window would
        // not react to the move being tested.
        return false;
    }
    // Empty until a first move arrives, and an empty optional equals no point, so waiting for "at
    // == point" cannot succeed early. Each later move overwrites it.
    std::optional<QPoint> at;
};

/// The region of every paint event a widget receives.
struct PaintRecorder : QObject
{
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Regions are united, not replaced: a repaint that Qt splits into several paint events is
        // still seen whole.
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    // Grows until a case assigns an empty QRegion, which is how painting from before the step
    // under test is discarded.
    QRegion region;
};

} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so the
// window and its title are rebuilt each time. Functions under private Q_SLOTS are run as tests;
// the helpers above them are not.
class Unit1Test : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    // Declared after application, so that it is also destroyed before it: the window is built on
    // *application and must not outlive it.
    std::unique_ptr<TForm1> form;

    /// A fresh application title and main window, shown and active.
    void open(ApplicationTitle::MinimizedReport report = {})
    {
        // The window goes before the title it was built on. With these two lines swapped, the
        // title would be gone while the window still stood.
        form.reset();
        application.reset();
        application.emplace(QStringLiteral("Tolvanic Stopwatch"), std::move(report));
        form = std::make_unique<TForm1>(*application);
        form->show();
        form->activateWindow();
        // On failure this returns from open() alone. Called from init(), the failure makes Qt Test
        // skip the test function; called inside a case, the case itself goes on.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Asked of the current form each time, because open() replaces the form and a stored pointer
    // would dangle.
    ControlSurface *surface() const { return form->surface(); }

    // Turns a place name into a point in surface coordinates. The points on controls are taken
    // from their current bounds, so they follow a change of layout; "background" and "outside" are
    // fixed numbers and do not.
    QPoint place(const QString &name) const
    {
        if (name == QLatin1String("start"))
            return form->Label1->bounds().center();
        if (name == QLatin1String("startcorner")) // inside the rectangle, outside the ellipse
            return form->Shape1->bounds().topLeft() + QPoint(1, 1);
        if (name == QLatin1String("startshape")) // on the ellipse, off the word
            return form->Shape1->bounds().topLeft() + QPoint(12, 24);
        if (name == QLatin1String("stop"))
            return form->Label2->bounds().center();
        if (name == QLatin1String("reset"))
            return form->Shape3->bounds().center();
        if (name == QLatin1String("display"))
            return form->Label3->bounds().center();
        // The surface is 302 by 164, so this is about its middle. The point has to stay clear of
        // the controls, or the cases that whiten the words from here fail.
        if (name == QLatin1String("background"))
            return {150, 82};
        // Left of x = 0 and below the height of 164, so outside the surface in both directions.
        if (name == QLatin1String("outside"))
            return {-40, 400};
        // The check box is a real widget, and geometry() is in its parent's coordinates. Using it
        // as surface points relies on the surface being that parent.
        const QRect box = form->CheckBox1->geometry();
        if (name == QLatin1String("box"))
            return box.topLeft() + QPoint(6, box.height() / 2);
        if (name == QLatin1String("caption"))
            return box.topLeft() + QPoint(40, box.height() / 2);
        // For a width w the last column is w - 1, so w - 2 is one pixel inside the right edge.
        if (name == QLatin1String("boxedge")) // inside the check box's rectangle, past its caption
            return box.topLeft() + QPoint(box.width() - 2, box.height() / 2);
        // qFatal does not return, so no value is needed after it, and a mistyped place ends the
        // run at once.
        qFatal("unknown place");
    }

    // Every letter but L, R and M gives the side button, not just X. A move carries no button
    // letter: in "m@start" the second character is '@', which ends up here as BackButton and is
    // then ignored by the move.
    static Qt::MouseButton button(QChar letter)
    {
        switch (letter.unicode()) {
        case 'L':
            return Qt::LeftButton;
        case 'R':
            return Qt::RightButton;
        case 'M':
            return Qt::MiddleButton;
        default:
            return Qt::BackButton;
        }
    }

    /// Plays steps such as "pL@start rL@outside": p press, r release, d double click,
    /// m move; L, R, M, X (a side button); then where.
    void play(const QString &steps)
    {
        // Empty parts are skipped so that a doubled or trailing space yields no empty step, on
        // which at(0) would be out of range.
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Any kind other than p, r or d is played as a move.
            const QChar kind = step.at(0);
            const Qt::MouseButton which = button(step.at(1));
            // For "pL@start" the '@' is at index 2 and mid(3) gives "start"; for "m@stop" it is at
            // index 1 and mid(2) gives "stop".
            const QPoint at = place(step.mid(step.indexOf(QLatin1Char('@')) + 1));
            // Sent to the surface widget itself, whatever lies at the point. Points outside the
            // surface therefore reach it as well, and the check box gets nothing; playInWindow()
            // is the way to test that.
            if (kind == QLatin1Char('p'))
                QTest::mousePress(surface(), which, {}, at);
            else if (kind == QLatin1Char('r'))
                QTest::mouseRelease(surface(), which, {}, at);
            else if (kind == QLatin1Char('d'))
                doubleClick(which, at);
            else
                moveOnSurface(at);
        }
    }

    /// With no button held QTest moves the pointer itself, and a window system of its own
    /// reports the move when it comes, not before QTest returns; with one held QTest hands the
    /// move over at once. A move to where the pointer is reports nothing.
    void moveOnSurface(const QPoint &at)
    {
        // Read before the move, since afterwards the pointer may already be at the target. Without
        // this test a move to the present position would wait for an event that does not come, and
        // fail.
        const bool pointerMoves = QCursor::pos() != surface()->mapToGlobal(at);
        // In place before the move is made, or a move reported at once would be missed.
        MoveRecorder seen(surface());
        QTest::mouseMove(surface(), at);
        // Runs the event loop until the exact point has been seen, so that a stray move to
        // somewhere else does not end the wait.
        if (pointerMoves)
            QTRY_VERIFY2(seen.at == at, "the move did not reach the surface");
    }

    /// The same steps (no double click) given to the window, as the window system gives them:
    /// Qt then finds the widget under the pointer and keeps the one pressed for the release.
    void playInWindow(const QString &steps)
    {
        // The native window exists because open() has shown the form; before the first show this
        // could be null.
        QWindow *window = form->windowHandle();
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Unlike in play(), a 'd' step has no branch here and would be played as a move.
            const QChar kind = step.at(0);
            const Qt::MouseButton which = button(step.at(1));
            // Events for the window take the form's coordinates, while place() answers in the
            // surface's. mapTo() adds the surface's offset within the form.
            const QPoint at =
                surface()->mapTo(form.get(), place(step.mid(step.indexOf(QLatin1Char('@')) + 1)));
            if (kind == QLatin1Char('p'))
                QTest::mousePress(window, which, {}, at);
            else if (kind == QLatin1Char('r'))
                QTest::mouseRelease(window, which, {}, at);
            else
                QTest::mouseMove(window, at);
        }
    }

    /// What a window system delivers: press, release, the second press as a double click,
    /// release. (QTest::mouseDClick sends the double-click event alone.)
    void doubleClick(Qt::MouseButton which, const QPoint &at)
    {
        // The first press and release already work as a click of their own. Reset depends on it:
        // while counting, the first click stops and the second one clears.
        QTest::mousePress(surface(), which, {}, at);
        QTest::mouseRelease(surface(), which, {}, at);
        QTest::mouseDClick(surface(), which, {}, at);
        QTest::mouseRelease(surface(), which, {}, at);
    }

    // Starts the count and runs the tick handler five times by hand, so the display reads 00:00:05
    // without any waiting. The stopwatch is left running, with Timer2 at 1000 ms; cases that want
    // it stopped call Stop1Click() afterwards.
    void countFiveSeconds()
    {
        form->Start1Click();
        for (int i = 0; i < 5; ++i)
            form->Timer2Timer();
    }

    QColor wordColor(TextLabel *label) const { return label->color(); }

    /// What a taskbar does for a minimized program: shows it and activates it.
    void restore()
    {
        application->restore();
        // Window states and activation are reported back by the window system through events, so
        // each step waits for its effect before the next one is made.
        QTRY_VERIFY(!form->isMinimized());
        // Another window takes the activation first. If the form were still active, activating it
        // below would change nothing, and the window would get no activation event to react to.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        // Asked of the application title and not of the form, as the two can differ: where no
        // minimize is reported, the title stays minimized until the window is activated.
        QTRY_VERIFY(!application->isMinimized());
    }

    /// The columns of a routing table: from five counted seconds, counting or stopped, the
    /// mouse steps, then the tick interval and the display they leave.
    static void routingColumns()
    {
        // The names and types must match the QFETCH lines of checkRouting(), and the order must
        // match the values of every row in the tables that call this.
        QTest::addColumn<bool>("counting");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("display");
    }
    /// Plays the row's steps on the surface, or through the window where Qt routes them to the
    /// child widgets too, and checks what they left.
    void checkRouting(bool throughWindow)
    {
        QFETCH(bool, counting);
        QFETCH(QString, steps);
        QFETCH(int, interval);
        QFETCH(QString, display);

        countFiveSeconds();
        // Stopped rows also begin with five seconds on the display. A wrong clear then shows as
        // 00:00:00, and a wrong start as an interval of 1000.
        if (!counting)
            form->Stop1Click();
        if (throughWindow)
            playInWindow(steps);
        else
            play(steps);
        // The interval doubles as the state of the count: 1000 while it runs, 0 when it is
        // stopped.
        QCOMPARE(form->Timer2->interval(), interval);
        // Interval and activity have to agree: a stopped count means interval 0 and an inactive
        // timer, since Qt would fire an active timer of interval 0 on each pass of the event loop.
        QCOMPARE(form->Timer2->isActive(), interval == 1000);
        QCOMPARE(form->Label3->text(), display);
        QVERIFY(!form->CheckBox1->isChecked()); // no release toggles the box from off it
        QVERIFY(!form->CheckBox1->isDown());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cases here read the toolkit's message box; Windows gets the system's in its place.
        SystemMessageBox::useToolkitBoxes();
    }

    // Gives every row a zero count, the pointer in a known place and a new window, so rows can run
    // alone or in any order. The new Stopwatch takes over the monotonic clock of the one it
    // replaces, which is read before the assignment overwrites it.
    void init()
    {
        // Fresh, but measured against what the program gives it.
        Unit1::stopwatch() = Stopwatch(Unit1::clockTexts(), Unit1::stopwatch().monotonicClock());
        // QTest moves the pointer; a move to where it already is reports nothing.
        QCursor::setPos(0, 0);
        // Opened last, so that whatever the window reads from the stopwatch as it opens comes from
        // the reset one.
        open();
    }

    // Also runs after a case that failed and returned early, so the next one does not inherit its
    // window.
    void cleanup()
    {
        form.reset();
        application.reset();
    }

    void startsWithItsLayout()
    {
        // This fixed caption lasts until the first clock tick, a second after opening, so it is
        // checked before anything that waits.
        QCOMPARE(form->windowTitle(), QStringLiteral("Stopwatch"));
        QCOMPARE(form->windowIconText(), QStringLiteral("Elapsed: 00:00:00"));
        QCOMPARE(application->title(), QStringLiteral("Elapsed: 00:00:00"));
        QCOMPARE(surface()->size(), QSize(302, 164));
        QCOMPARE(form->Label3->text(), QStringLiteral("00:00:00"));
        // QRect::right() is x + width - 1, hence the + 1: a last column of 234 gives the edge 235.
        // This edge is the display's anchor, which has to hold when the text grows.
        QCOMPARE(form->Label3->bounds().right() + 1, 235);
        QCOMPARE(form->Timer1->interval(), 1000);
        QVERIFY(form->Timer1->isActive());
        QVERIFY(!form->Timer2->isActive());
        // Qt's default coarse timer may be off by up to 5 percent, which is 50 ms in a period of
        // 1000 ms.
        QCOMPARE(form->Timer2->timerType(), Qt::PreciseTimer);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what makes the window fixed.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!form->CheckBox1->isChecked());
        // The shortcut cases send their keys to the check box because the focus starts there.
        QCOMPARE(QApplication::focusWidget(), form->CheckBox1);
        QVERIFY(!form->windowIcon().isNull());
    }

    void centredOnFirstShow()
    {
        const QPoint screenCentre = form->screen()->availableGeometry().center();
        const QPoint centre = form->frameGeometry().center();
        // The Manhattan length is |dx| + |dy|: offsets of 12 and 8 give 20 and pass, 12 and 9 give
        // 21 and fail.
        QVERIFY2((centre - screenCentre).manhattanLength() <= 20,
                 qPrintable(QStringLiteral("window centre %1,%2, screen centre %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
        // Afterwards it stays where the user moved it.
        form->move(10, 20);
        // Shown a second time on purpose: centring on every show instead of the first would move
        // the window away from (10, 20).
        form->hide();
        form->show();
        QCOMPARE(form->pos(), QPoint(10, 20));
    }

    void hintsShowAsTooltips_data()
    {
        // clang-format off
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Start word") << "start" << "Start Stopwatch";
        QTest::newRow("Start ellipse") << "startshape" << "Start Stopwatch";
        QTest::newRow("Stop") << "stop" << "Stop Stopwatch";
        QTest::newRow("Reset") << "reset" << "Reset Stopwatch";
        QTest::newRow("display has none") << "display" << "";
        QTest::newRow("background has none") << "background" << "";
        // clang-format on
    }
    void hintsShowAsTooltips()
    {
        QFETCH(QString, where);
        QFETCH(QString, hint);
        QToolTip::hideText();
        const QPoint at = place(where);
        // The tooltip event is built and sent directly, so the case does not depend on the pointer
        // resting for the system's hover delay.
        QHelpEvent help(QEvent::ToolTip, at, surface()->mapToGlobal(at));
        QApplication::sendEvent(surface(), &help);
        // With no tip visible the result counts as an empty string, so a row with an empty hint
        // means that no tip may appear at all.
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), hint);
        QToolTip::hideText();
    }

    void clockReplacesTheCaption()
    {
        // The expected day comes from the stopwatch itself and not from the date, so the case
        // holds on any day of the week.
        const QString day = Unit1::stopwatch().dayName();
        QVERIFY(!day.isEmpty());
        // Nothing is ticked by hand here. The limit leaves room for three periods of Timer1, which
        // runs at 1000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(form->windowTitle() != QLatin1String("Stopwatch"), 3000);
        QVERIFY2(form->windowTitle().startsWith(day + QStringLiteral(": ")),
                 qPrintable(form->windowTitle()));
    }

    void mouseRouting_data()
    {
        routingColumns();

        const QString five = QStringLiteral("00:00:05");
        const QString zero = QStringLiteral("00:00:00");
        // clang-format off
        QTest::newRow("left click on Start starts")         << false << "pL@start rL@start"       << 1000 << five;
        // The corner lies outside the ellipse yet starts the count: what can be clicked is the
        // whole rectangle.
        QTest::newRow("right click on a corner starts")     << false << "pR@startcorner rR@startcorner" << 1000 << five;
        QTest::newRow("middle click on the ellipse starts") << false << "pM@startshape rM@startshape" << 1000 << five;
        QTest::newRow("side button does nothing")           << false << "pX@start rX@start"       << 0    << five;
        // A left press keeps the mouse for what it began on, so its release acts there wherever it
        // falls. A right press keeps nothing, and its release goes to what lies under the pointer;
        // the next rows show both sides of this.
        QTest::newRow("left press on Start, release outside starts")
                                                            << false << "pL@start mL@outside rL@outside" << 1000 << five;
        QTest::newRow("right press on Start, release over Stop stops")
                                                            << true  << "pR@start rR@stop"        << 0    << five;
        QTest::newRow("right press on Start, release on background does nothing")
                                                            << false << "pR@start rR@background"  << 0    << five;
        QTest::newRow("left press on background, release over Start does nothing")
                                                            << false << "pL@background rL@start"  << 0    << five;
        QTest::newRow("left click on Stop stops")           << true  << "pL@stop rL@stop"         << 0    << five;
        QTest::newRow("click on Reset while stopped clears") << false << "pL@reset rL@reset"      << 0    << zero;
        // The step plays press, release, double click, release. The first release stops the count
        // at 00:00:05, the second one finds it stopped and clears it to 00:00:00.
        QTest::newRow("double click on Reset while counting stops then clears")
                                                            << true  << "dL@reset"                << 0    << zero;
        // The row runs with the count going, so a click that leaked through to any of the three
        // controls could show as a stopped count.
        QTest::newRow("click on the display does nothing")  << true  << "pL@display rL@display"   << 1000 << five;
        // clang-format on
    }
    // Straight to the surface: what is tested is the surface's own choice among its painted
    // controls, with no child widget involved.
    void mouseRouting() { checkRouting(false); }

    // Follows one pointer over the surface. The order of the moves matters, because each check
    // depends on colours left by earlier steps as well as on the last move.
    void highlighting()
    {
        play(QStringLiteral("m@start"));
        QCOMPARE(wordColor(form->Label1), Yellow);
        play(QStringLiteral("m@stop"));
        QCOMPARE(wordColor(form->Label2), Red);
        QCOMPARE(wordColor(form->Label1), Yellow); // no move over the background in between
        play(QStringLiteral("m@reset"));
        QCOMPARE(wordColor(form->Label4), Lime);
        play(QStringLiteral("m@display"));
        QCOMPARE(wordColor(form->Label1), Yellow); // the display takes the move and does nothing
        play(QStringLiteral("m@background"));
        // A single move over the background whitens all three words, including those highlighted
        // several moves ago.
        for (TextLabel *word : {form->Label1, form->Label2, form->Label4})
            QCOMPARE(wordColor(word), White);

        play(QStringLiteral("m@startcorner"));
        // Highlighting goes by the same rectangle as clicking, so the corner outside the ellipse
        // counts.
        QCOMPARE(wordColor(form->Label1), Yellow);

        // A left press on the background holds the mouse: moves whiten even over Start.
        play(QStringLiteral("m@background pL@background"));
        // With the button held, the move is handed over before mouseMove() returns, so the colour
        // can be checked right away.
        QTest::mouseMove(surface(), place(QStringLiteral("start")));
        QCOMPARE(wordColor(form->Label1), White);
        // The release ends the hold although it falls on Start, and the next move colours the word
        // again.
        play(QStringLiteral("rL@start m@start"));
        QCOMPARE(wordColor(form->Label1), Yellow);
    }

    void enteringCountsAsAMove_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("word"); // 1 Start, 2 Stop, 4 Reset
        QTest::addColumn<QColor>("colour");
        QTest::newRow("onto Start") << "start" << 1 << Yellow;
        QTest::newRow("onto Stop") << "stop" << 2 << Red;
        QTest::newRow("onto Reset") << "reset" << 4 << Lime;
    }
    void enteringCountsAsAMove()
    {
        QFETCH(QString, where);
        QFETCH(int, word);
        QFETCH(QColor, colour);
        // Label3 is the display, which is why Reset is number 4 and there is no number 3.
        TextLabel *const label = word == 1 ? form->Label1 : word == 2 ? form->Label2 : form->Label4;
        // White beforehand, so the colour found at the end can only come from the enter event.
        QCOMPARE(wordColor(label), White);
        // As Windows reports a pointer that comes in straight onto a word: the enter, no move.
        const QPoint at = place(where);
        // The three points are the same spot as seen by the surface, by the window and by the
        // screen, in the order the constructor takes them.
        QEnterEvent enter(at, surface()->mapTo(form.get(), at), surface()->mapToGlobal(at));
        QApplication::sendEvent(surface(), &enter);
        QCOMPARE(wordColor(label), colour);
    }

    void checkBoxKeepsItsMouse_data()
    {
        routingColumns();

        const QString five = QStringLiteral("00:00:05");
        // clang-format off
        QTest::newRow("left press on the box, release over Start starts nothing")
                                                     << false << "pL@box mL@start rL@start"         << 0    << five;
        QTest::newRow("left press on the caption, release over Stop stops nothing")
                                                     << true  << "pL@caption mL@stop rL@stop"       << 1000 << five;
        // The part of the rectangle beyond the caption still belongs to the check box widget, so a
        // left press there is held by it like one on the box.
        QTest::newRow("left press past the caption, release over Reset clears nothing")
                                                     << false << "pL@boxedge mL@reset rL@reset"     << 0    << five;
        // The same hold the other way round: the surface keeps the press made on Start, so the
        // check box under the release gets nothing. checkRouting() also verifies that the box was
        // not toggled.
        QTest::newRow("left press on Start, release over the box still starts")
                                                     << false << "pL@start mL@box rL@box"           << 1000 << five;
        // Only the left button holds: a right release goes to what lies under the pointer.
        QTest::newRow("right press on the box, release over Stop stops")
                                                     << true  << "pR@box mR@stop rR@stop"           << 0    << five;
        // clang-format on
    }
    // Through the window, because only there does Qt itself decide whether the surface or the
    // check box gets an event.
    void checkBoxKeepsItsMouse() { checkRouting(true); }

    void movesOntoTheCheckBoxChangeNoColour_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::newRow("the box") << "box";
        QTest::newRow("the caption") << "caption";
        QTest::newRow("its empty part") << "boxedge";
    }
    void movesOntoTheCheckBoxChangeNoColour()
    {
        QFETCH(QString, onto);
        playInWindow(QStringLiteral("m@start"));
        QCOMPARE(wordColor(form->Label1), Yellow);
        playInWindow(QStringLiteral("m@") + onto);
        // The check box is a widget of its own and takes these moves. The surface does not see
        // them, so Start keeps the colour it had.
        QCOMPARE(wordColor(form->Label1), Yellow);
        playInWindow(QStringLiteral("m@background"));
        QCOMPARE(wordColor(form->Label1), White); // the window's own moves still whiten
    }

    void wordsRepaintWhenTheirColourChanges()
    {
        const auto hasYellow = [this] {
            // grab() has the surface paint itself into an image cut to the word's bounds, so
            // yellow elsewhere cannot count.
            const QImage picture = surface()->grab(form->Label1->bounds()).toImage();
            // One pixel of the exact colour is enough. The smoothed edges of letters are blends
            // and would not match.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixelColor(x, y) == Yellow)
                        return true;
            return false;
        };
        // Checked before the move too, since yellow that was there from the start would make the
        // second check meaningless.
        QVERIFY(!hasYellow());
        play(QStringLiteral("m@start"));
        QVERIFY(hasYellow());
    }

    void shortcuts_data()
    {
        QTest::addColumn<bool>("counting");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("display");

        const QString five = QStringLiteral("00:00:05");
        // Keys and modifiers travel through the table as plain int, matching the column types, and
        // are cast back for keyClick().
        const int none = Qt::NoModifier;
        // clang-format off
        QTest::newRow("S starts")               << false << int(Qt::Key_S)      << none                 << 1000 << five;
        // A letter acts only with exactly the modifiers of its shortcut, so an added Shift, Ctrl
        // or Alt must leave both the count and the timer alone.
        QTest::newRow("Shift+S does nothing")   << false << int(Qt::Key_S)      << int(Qt::ShiftModifier)   << 0 << five;
        QTest::newRow("Ctrl+Shift+S does nothing") << false << int(Qt::Key_S)   << int(Qt::ShiftModifier | Qt::ControlModifier) << 0 << five;
        QTest::newRow("Esc stops")              << true  << int(Qt::Key_Escape) << none                 << 0    << five;
        QTest::newRow("Shift+Esc does nothing") << true  << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << 1000 << five;
        // R does one of two things: a running count is stopped and kept at 00:00:05, a stopped one
        // is cleared. Clearing a running count thus takes two presses.
        QTest::newRow("R while counting stops") << true  << int(Qt::Key_R)      << none                 << 0    << five;
        QTest::newRow("R while stopped clears") << false << int(Qt::Key_R)      << none                 << 0    << QStringLiteral("00:00:00");
        QTest::newRow("Ctrl+R does nothing")    << true  << int(Qt::Key_R)      << int(Qt::ControlModifier) << 1000 << five;
        QTest::newRow("Alt+R does nothing")     << true  << int(Qt::Key_R)      << int(Qt::AltModifier) << 1000 << five;
        // clang-format on
    }
    void shortcuts()
    {
        QFETCH(bool, counting);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, interval);
        QFETCH(QString, display);

        countFiveSeconds();
        if (!counting)
            form->Stop1Click();
        // Sent to the check box, which has the focus: the window's shortcuts have to work from
        // there, and the box must not take the key as its own.
        QTest::keyClick(form->CheckBox1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->Timer2->interval(), interval);
        QCOMPARE(form->Label3->text(), display);
        QVERIFY(!form->CheckBox1->isChecked());
    }

    void altSOpensTheMenuAndStartsNothing()
    {
        // Alt+S is the mnemonic of the "&Stopwatch" heading and must win over the plain S that
        // starts the count.
        QTest::keyClick(form->CheckBox1, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(form->Stopwatch1->isVisible());
        QCOMPARE(form->Timer2->interval(), 0);
        // Closed by hand, so that no open popup remains when cleanup() destroys the window.
        form->Stopwatch1->close();
    }

    void menuKeySelectsTheFirstHeading_data()
    {
        QTest::addColumn<bool>("f10");
        QTest::newRow("a tap of Alt") << false;
        QTest::newRow("F10, as Alt") << true;
    }

    void menuKeySelectsTheFirstHeading()
    {
        QFETCH(bool, f10);

        // The count is running, so a key mistaken for one of its shortcuts would show in the
        // interval or the display.
        countFiveSeconds();
        QWindow *window = form->windowHandle();
        if (f10) {
            QTest::keyClick(window, Qt::Key_F10);
        } else {
            // A press and a release with nothing in between make the tap. The release carries no
            // modifier, since Alt is already up by then.
            QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
        }
        // Selected, not open: the arrow keys go on from there.
        QCOMPARE(form->menuBar()->activeAction(), form->Stopwatch1->menuAction());
        QVERIFY(!form->Stopwatch1->isVisible());
        QVERIFY(form->menuBar()->hasFocus());
        // No key of the count.
        QCOMPARE(form->Timer2->interval(), 1000);
        QCOMPARE(form->Label3->text(), QStringLiteral("00:00:05"));
        QVERIFY(!form->CheckBox1->isChecked());

        // Shows that the selection is a working one: Down opens the menu of the selected heading.
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(form->Stopwatch1->isVisible());
        form->Stopwatch1->close();
    }

    void menuShowsItsShortcuts()
    {
        const QStringList expected{QStringLiteral("Start\tS"), QStringLiteral("Stop\tEsc"),
                                   QStringLiteral("Reset\tR"), QStringLiteral("Save Log\tCtrl+S"),
                                   QStringLiteral("E&xit\tCtrl+X")};
        QStringList shown;
        for (QAction *item : form->Stopwatch1->actions()) {
            // Separators carry no command and are passed over. The list that remains is compared
            // in order, so moving a menu item fails here as well.
            if (!item->isSeparator())
                shown.append(item->text() + QLatin1Char('\t') +
                             item->shortcut().toString(QKeySequence::NativeText));
        }
        QCOMPARE(shown, expected);
        QCOMPARE(form->Stopwatch1->title(), QStringLiteral("&Stopwatch"));
        QCOMPARE(form->Help1->title(), QStringLiteral("&Help"));
        QCOMPARE(form->About1->shortcut(), QKeySequence(Qt::Key_F1));
    }

    void keyRepeatFiresAgain()
    {
        countFiveSeconds();
        // The last argument of simulateEvent() marks an automatic repeat. This first press is a
        // real one and stops the running count at 00:00:05; the repeat below finds it stopped and
        // clears it.
        QTest::simulateEvent(form->CheckBox1, true, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"),
                             false);
        QCOMPARE(form->Timer2->interval(), 0);
        QCOMPARE(form->Label3->text(), QStringLiteral("00:00:05"));
        QTest::simulateEvent(form->CheckBox1, true, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"),
                             true);
        QCOMPARE(form->Label3->text(), QStringLiteral("00:00:00"));
        // The key is let go at the end, so the widget sees a complete press, repeat and release.
        QTest::simulateEvent(form->CheckBox1, false, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"),
                             false);
    }

    void spaceTogglesTheCheckBoxWhileLettersStillAct()
    {
        QCOMPARE(QApplication::focusWidget(), form->CheckBox1);
        QTest::keyClick(form->CheckBox1, Qt::Key_Space);
        QVERIFY(form->CheckBox1->isChecked());
        // The check box is now checked, which makes a mouse click on Start minimize the window.
        // The S key starts the count without doing so.
        QTest::keyClick(form->CheckBox1, Qt::Key_S);
        QCOMPARE(form->Timer2->interval(), 1000);
        QVERIFY(!application->isMinimized()); // S never minimizes
        QTest::keyClick(form->CheckBox1, Qt::Key_Escape);
        QCOMPARE(form->Timer2->interval(), 0);
        QVERIFY(form->CheckBox1->isChecked());
    }

    void minimizeOnStart_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("alreadyCounting");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("unchecked") << false << false << false;
        QTest::newRow("checked") << true << false << true;
        // The click minimizes even though there is nothing left to start.
        QTest::newRow("checked, already counting") << true << true << true;
    }
    void minimizeOnStart()
    {
        QFETCH(bool, checked);
        QFETCH(bool, alreadyCounting);
        QFETCH(bool, minimized);
        form->CheckBox1->setChecked(checked);
        if (alreadyCounting)
            form->Start1Click();
        // One tick by hand puts the count at 00:00:01, also in the rows where the stopwatch has
        // not been started yet. The later texts build on it.
        form->Timer2Timer();
        play(QStringLiteral("pL@start rL@start"));
        QCOMPARE(form->Timer2->interval(), 1000);
        // Waits, because the window system may report the minimized state only after the click has
        // been handled.
        QTRY_COMPARE(application->isMinimized(), minimized);
        if (!minimized)
            return;
        // While minimized the taskbar shows the count, the clock's tick notwithstanding.
        QCOMPARE(application->taskbarText(), QStringLiteral("Elapsed: 00:00:01"));
        form->Timer2Timer();
        QCOMPARE(application->taskbarText(), QStringLiteral("Elapsed: 00:00:02"));
        // The clock's tick would normally write the day and time into the caption; here it has to
        // leave the count standing.
        form->Timer1Timer();
        QCOMPARE(application->taskbarText(), QStringLiteral("Elapsed: 00:00:02"));
        restore();
        // Once the window is back, the caption belongs to the clock again.
        QVERIFY(form->windowTitle().startsWith(Unit1::stopwatch().dayName()));
    }

    // Minimized only once the stopwatch has started: a start that the system refuses a timer
    // shows why and leaves the window where it is, Minimize on Start checked or not.
    void refusedStartNeverMinimizes_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the word") << "start";
        QTest::newRow("on the ellipse") << "startshape";
    }
    void refusedStartNeverMinimizes()
    {
        QFETCH(QString, where);
        form->CheckBox1->setChecked(true);
        // A timer of no thread cannot be started, as when the system has none left. It goes
        // back to the window when the check ends, so that the window deletes it.
        QTimer *ticks = form->Timer2;
        // An object with a parent cannot be moved to another thread, so the parent goes first. The
        // way back is the reverse, thread before parent, because a child must live in its parent's
        // thread.
        ticks->setParent(nullptr);
        ticks->moveToThread(nullptr);
        // Runs on every way out of the function, including the return inside a failed check.
        const auto giveBack = qScopeGuard([&] {
            ticks->moveToThread(QThread::currentThread());
            ticks->setParent(form.get());
        });
        // Keeps Qt's warning about the timer out of the log, and also demands it: the case fails
        // if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("startTimer")));
        MessageBoxSeen box;
        // Starts out true, the failing value, so a handler that never ran cannot pass for a window
        // that stayed up.
        bool minimizedAtTheBox = true;
        // Arranged before the click, because the message box is modal: play() does not return
        // until the box has been answered.
        const auto came = answerMessageBox(form.get(), box, [&](QMessageBox &shown) {
            minimizedAtTheBox = form->isMinimized();
            shown.button(QMessageBox::Ok)->click();
        });
        // arg() replaces both places of %1, giving for example "pL@start rL@start".
        play(QStringLiteral("pL@%1 rL@%1").arg(where));
        QTRY_VERIFY(*came);
        QCOMPARE(box.text, QStringLiteral("Not enough timers available."));
        QVERIFY(!minimizedAtTheBox);
        QVERIFY(!form->isMinimized());
        // timerId() is negative for a timer that is not running, and 0 is what a failed
        // startTimer() returns. Both mean that nothing was started.
        QVERIFY(ticks->timerId() <= 0);
    }

    void minimizedUntilActivatedWhereTheStateIsNeverReported()
    {
        if (QGuiApplication::platformName() == QLatin1String("windows"))
            QSKIP("Windows reports every minimize, and its restore activates the window: the "
                  "state that is never reported is Wayland's");
        // As on Wayland: the window system says nothing of a minimize.
        open([](const QWidget &) { return std::optional<bool>(); });
        // open() has just replaced the window made by init(), so the box has to be checked on the
        // new one.
        form->CheckBox1->setChecked(true);
        play(QStringLiteral("pL@start rL@start"));
        QTRY_VERIFY(form->isMinimized());
        // Qt there takes the window back to normal at once; the compositor has taken it away,
        // and another window is active.
        form->setWindowState(Qt::WindowNoState);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        // The form's own state says normal, yet the caption shows the count: our own request to
        // minimize plus the lost activation are taken as minimized.
        QCOMPARE(form->windowTitle(), QStringLiteral("Elapsed: 00:00:00"));
        form->Timer2Timer();
        // The clock's tick comes after the count's and must not write over it.
        form->Timer1Timer();
        QCOMPARE(form->windowTitle(), QStringLiteral("Elapsed: 00:00:01"));
        // The user brings the window back: it is activated.
        restore();
        QVERIFY(form->windowTitle().startsWith(Unit1::stopwatch().dayName()));
        form->Timer2Timer();
        QVERIFY(form->windowTitle().startsWith(Unit1::stopwatch().dayName()));
        // The icon text follows the count even while the caption shows the clock; this was the
        // second tick since opening.
        QCOMPARE(form->windowIconText(), QStringLiteral("Elapsed: 00:00:02"));
        // Once back, it is no longer minimized when it loses activation.
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        QVERIFY(form->windowTitle().startsWith(Unit1::stopwatch().dayName()));
    }

    // The rows describe one rule. A report decides alone, whatever the other two columns say: 1
    // gives the application title, 0 does not. Without a report, the title shows only when the
    // program asked for the minimize and the window is not active; of the four such rows just
    // "asked, not active" is true.
    void titleRule_data()
    {
        QTest::addColumn<int>("reported"); // -1: never reported (Wayland), 0: not minimized, 1
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("applicationTitle");

        // clang-format off
        QTest::newRow("reported minimized")                           <<  1 << true  << false << true;
        QTest::newRow("reported minimized, by the user")              <<  1 << false << false << true;
        QTest::newRow("reported minimized, still active")             <<  1 << false << true  << true;
        QTest::newRow("our minimize ignored by the window manager")   <<  0 << true  << true  << false;
        QTest::newRow("our minimize ignored, another window active")  <<  0 << true  << false << false;
        QTest::newRow("not minimized, inactive")                      <<  0 << false << false << false;
        QTest::newRow("never reported: our minimize, still active")   << -1 << true  << true  << false;
        QTest::newRow("never reported: our minimize, no longer active") << -1 << true << false << true;
        QTest::newRow("never reported: no minimize of ours, inactive") << -1 << false << false << false;
        QTest::newRow("never reported: no minimize of ours, active")  << -1 << false << true  << false;
        // clang-format on
    }
    void titleRule()
    {
        QFETCH(int, reported);
        QFETCH(bool, asked);
        QFETCH(bool, active);
        QFETCH(bool, applicationTitle);

        // The table's -1 becomes an empty optional, 0 becomes false and 1 becomes true. Empty and
        // false must stay apart, since the rule treats "not known" and "not minimized"
        // differently.
        const std::optional<bool> report =
            reported < 0 ? std::nullopt : std::optional<bool>(reported == 1);
        QCOMPARE(ApplicationTitle::showsApplicationTitle(report, asked, active), applicationTitle);
    }

    void maximizingIsGivenBack()
    {
        const QSize size = form->size();
        // Taking the maximize button away does not prevent this: the state can still be set
        // without it, so the window has to undo it.
        form->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!(form->windowState() & Qt::WindowMaximized));
        QCOMPARE(form->size(), size);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // Started maximized (a shortcut set to Maximized): the black ground fills the screen with
    // the controls where they always are; a restore from minimized keeps it so, a restore to
    // normal makes the window fixed again, and it is never maximized after that.
    void startedMaximizedFillsTheScreen()
    {
        // init() has already shown its window, but the launch state concerns the first show. A
        // second, still hidden one is made here, on the same application title.
        form.reset();
        form = std::make_unique<TForm1>(*application);
        const QRect shape1 = form->Shape1->bounds();
        // The window has not been shown yet, so its normal size is taken from the size hint; the
        // restore further down is measured against it.
        const QSize normal = form->sizeHint();
        const QSize surfaceSize = surface()->size();
        application->showMainWindow(LaunchShow::Maximized);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Windows lays a maximized window's border past the edges of the work area.
        const QRect work = form->screen()->availableGeometry();
        QTRY_VERIFY(form->frameGeometry().contains(work));
        // Together with the check above: the frame may reach past the work area, but the content
        // may not.
        QVERIFY(work.contains(form->geometry()));
        QVERIFY(form->isMaximized());
        QCOMPARE(surface()->width(), form->width());
        QCOMPARE(surface()->geometry().bottom(), form->rect().bottom());
        const QImage ground = surface()->grab().toImage();
        // The last pixel of the grabbed surface. At the normal 302 by 164 the ground would not
        // reach it, so black here means the whole enlarged surface is painted.
        QCOMPARE(ground.pixelColor(ground.width() - 1, ground.height() - 1), QColor(Qt::black));
        QCOMPARE(form->Shape1->bounds(), shape1);

        // Both flags together mean minimized now and maximized when brought back.
        form->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        QTRY_VERIFY(form->isMinimized());
        form->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(form->frameGeometry().contains(work));

        form->showNormal();
        QTRY_COMPARE(form->size(), normal);
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(surface()->size(), surfaceSize);
        QVERIFY(work.contains(form->frameGeometry()));

        // After the return to normal, the window behaves like one that was never launched
        // maximized, and gives the state back.
        form->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!form->isMaximized());
        QCOMPARE(form->size(), normal);
    }

    void menuStartNeverMinimizes()
    {
        form->CheckBox1->setChecked(true);
        // Triggers the menu's action and not the painted control. Minimizing belongs to the mouse
        // click on Start, even with the box checked.
        form->Start1->trigger();
        QCOMPARE(form->Timer2->interval(), 1000);
        QVERIFY(!application->isMinimized());
    }

    void displayGrowsToTheLeft()
    {
        const int width = form->Label3->bounds().width();
        // 100 hours of 3600 ticks are 360,000 ticks, which takes the text from eight characters to
        // nine.
        for (int i = 0; i < 100 * 3600; ++i)
            form->Timer2Timer();
        QCOMPARE(form->Label3->text(), QStringLiteral("100:00:00"));
        // The right edge has not moved while the width has grown, so the extra digit went to the
        // left.
        QCOMPARE(form->Label3->bounds().right() + 1, 235);
        QVERIFY(form->Label3->bounds().width() > width);
        QCOMPARE(form->windowIconText(), QStringLiteral("Elapsed: 100:00:00"));
    }

    void displayStaysRightAlignedAtFourDigitHours()
    {
        // Set directly, as counting up to 1000 hours would take 3,600,000 ticks.
        form->Label3->setText(QStringLiteral("1000:00:00"));
        QCOMPARE(form->Label3->bounds().right() + 1, 235);
        // With the right edge at 235 and the left not below 0, the ten characters have to fit into
        // 235 pixels.
        QVERIFY(form->Label3->bounds().left() >= 0);
    }

    // Every second repaints the count; nothing else of the window needs it.
    void aTickRepaintsTheDisplayAlone()
    {
        // Watches before the update is requested, so that the paint flushing older requests is
        // seen and can be waited for.
        PaintRecorder painted(surface());
        surface()->update(); // whatever was pending goes out with this paint
        QTRY_VERIFY(!painted.region.isEmpty());
        // Forgets that full repaint; what is collected from here on comes from the start and the
        // tick.
        painted.region = QRegion();
        form->Start1Click();
        form->Timer2Timer();
        QTRY_VERIFY(!painted.region.isEmpty());
        // The bounding rectangle would grow with any other part painted, so equality shows that
        // the display alone was redrawn.
        QCOMPARE(painted.region.boundingRect(), form->Label3->bounds());
    }

    void tickTimerGuard()
    {
        form->Start1Click();
        // Lets at least 100 ms of the 1000 ms period pass. A restart would set the remaining time
        // back to about 1000, which can then be told from a period left running.
        QTRY_VERIFY(form->Timer2->remainingTime() < 900);
        const int before = form->Timer2->remainingTime();
        form->Start1Click(); // the same interval: the running period is left alone
        QVERIFY(form->Timer2->isActive());
        // Time only runs down: from 880 the value may fall or stay equal, while a restarted timer
        // would show about 1000.
        QVERIFY2(form->Timer2->remainingTime() <= before, "Start restarted the tick timer");
        QTRY_COMPARE_WITH_TIMEOUT(form->Label3->text(), QStringLiteral("00:00:01"), 2000);
    }

    // The program's stopwatch counts against the steady clock: a window held up for 2.5 s, as
    // by a slow disk, loses none of those seconds at the next tick.
    void aTickAfterABusyMomentCountsTheSecondsItMissed()
    {
        // Two clocks bracket the start: this one begins before it and gives the longest time that
        // can have passed, sinceStart begins after it and gives the shortest.
        QElapsedTimer sinceBeforeStart;
        sinceBeforeStart.start();
        form->Start1Click();
        QElapsedTimer sinceStart;
        sinceStart.start();
        // Busy: no event, and so no tick, is handled meanwhile.
        while (sinceStart.elapsed() < 2500)
            QThread::msleep(50);
        // One tick by hand, standing for the first one handled after the delay. It has to count
        // all the missed seconds together.
        form->Timer2Timer();
        // The stopwatch's own start lies between the two readings.
        const qint64 most = (sinceBeforeStart.elapsed() + 500) / 1000;
        const QStringList fields = form->Label3->text().split(QLatin1Char(':'));
        QCOMPARE(fields.size(), 3);
        // Turns hours, minutes and seconds back into seconds, so "00:00:03" becomes 3.
        const int shown = fields[0].toInt() * 3600 + fields[1].toInt() * 60 + fields[2].toInt();
        // At least 2500 ms have passed, which rounds to 3. The upper limit rounds the longer
        // reading to the nearest second too: 2560 ms gives 3060 / 1000 = 3, and on a slow machine
        // 3600 ms gives 4.
        QVERIFY2(shown >= 3 && shown <= most,
                 qPrintable(form->Label3->text() +
                            QStringLiteral(" after %1 ms").arg(sinceBeforeStart.elapsed())));
    }

    // All rows fit one comparison of the last character with the full stop, U+002E. Slash
    // (U+002F), digits, letters and é sort after it and get a stop added; blank, exclamation mark,
    // parenthesis, comma and hyphen sort before it and, like the stop itself, stay as they are. An
    // empty text has no last character and stays empty.
    void fullStopRule_data()
    {
        // clang-format off
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error" << "Stream write error.";
        QTest::newRow("digit") << "mytimelog1" << "mytimelog1.";
        QTest::newRow("slash sorts after the stop") << "dir/" << "dir/.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Oops!" << "Oops!";
        QTest::newRow("parenthesis") << "(x)" << "(x)";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("blank") << "a " << "a ";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("non-ASCII letter") << "Café" << "Café.";
        // clang-format on
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(withFullStop(message), shown);
    }

    void errorInAHandlerReachesTheErrorBox()
    {
        // One tick makes the title differ from its opening text, so the caption check below proves
        // that the box uses the current one.
        form->Timer2Timer();
        MessageBoxSeen box;
        // Set up before the error is thrown, since guarded() does not return until the box is
        // closed.
        const auto came = answerMessageBox(form.get(), box, clicking(QMessageBox::Ok));
        // The text has no full stop of its own; the one expected below is added on the way to the
        // box.
        guarded([] { throw AppError(QStringLiteral("Cannot create file x")); });
        QVERIFY(*came);
        QCOMPARE(box.text, QStringLiteral("Cannot create file x."));
        QCOMPARE(box.caption, QStringLiteral("Elapsed: 00:00:01"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons.toInt(), int(QMessageBox::Ok));
        form->Timer2Timer(); // and the program goes on
        QCOMPARE(form->Label3->text(), QStringLiteral("00:00:02"));
    }

    void ticksGoOnWhileABoxIsUp()
    {
        form->Start1Click();
        QString shownMeanwhile;
        // Runs inside the box's own event loop while showErrorBox() below is blocked, so the
        // locals it captures by reference are still alive.
        const auto came = whenModal<QMessageBox>(form.get(), [&](QMessageBox &box) {
            // Waits for the real timer, not a tick by hand: the point is that it keeps firing
            // under a modal box.
            QTRY_COMPARE_WITH_TIMEOUT(form->Label3->text(), QStringLiteral("00:00:01"), 2500);
            // Shortcuts of the main window do not act while the box is up.
            QTest::keyClick(&box, Qt::Key_R);
            // Kept as text because the empty string then means that the handler did not get this
            // far. Had R reached the main window, the count would have stopped and this would read
            // 0.
            shownMeanwhile = QString::number(form->Timer2->interval());
            box.button(QMessageBox::Ok)->click();
        });
        showErrorBox(QStringLiteral("wait"));
        QVERIFY(*came);
        QCOMPARE(shownMeanwhile, QStringLiteral("1000"));
    }

    void countingGoesOnUnderTheDialogsWhileShortcutsRest_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Save Log") << "save";
        QTest::newRow("About") << "about";
    }
    void countingGoesOnUnderTheDialogsWhileShortcutsRest()
    {
        QFETCH(QString, command);
        form->Start1Click();
        // The three start values are ones the checks at the end reject, so a dialog that never
        // came cannot pass.
        bool sawTick = false;
        int interval = -1;
        const QWidget *parent = nullptr;
        const auto came = whenModal<QDialog>(form.get(), [&](QDialog &dialog) {
            // qWaitFor() reports a missing tick as false and goes on. A QTRY check would leave the
            // handler at that point, before the dialog is closed, and the command below would stay
            // blocked.
            sawTick = QTest::qWaitFor(
                [&] { return form->Label3->text() == QLatin1String("00:00:01"); }, 2500);
            // Esc and R would stop the count if they reached the main window.
            QTest::keyClick(&dialog, Qt::Key_R);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            interval = form->Timer2->interval();
            parent = dialog.parentWidget();
            dialog.close();
        });
        // Either command blocks until the handler above has closed its dialog.
        if (command == QLatin1String("save"))
            form->SaveLog1Click();
        else
            form->About1Click();
        QVERIFY(*came);
        QVERIFY(sawTick);
        QCOMPARE(interval, 1000);
        // A child of the main window, which Wayland keeps it over.
        QCOMPARE(parent, form.get());
    }

    void localeChangeReloadsTheSettings()
    {
        // One second on the count, to show at the end that reloading the settings does not clear
        // it.
        form->Timer2Timer();
        RegionalSettings changed;
        changed.shortDatePicture = QStringLiteral("yyyy/MM/dd");
        // Separators unlike the usual ones, so the caption can match the pattern only if these
        // settings were really taken over.
        changed.dateSeparator = QLatin1Char('#');
        changed.timeSeparator = QLatin1Char('.');
        changed.clock24Hour = true;
        // Reloaded once the source is back: declared first, it ends last.
        const auto reload = qScopeGuard([] { Unit1::clockTexts().reloadSettings(); });
        const QScopedValueRollback source(Unit1::settingsSource());
        Unit1::settingsSource() = [changed] { return changed; };

        announceSettingsChange(*form);
        // The caption is written by the clock's tick, so it shows the new settings only after one.
        form->Timer1Timer();
        // The slashes of the date picture stand for the separator and must come out as '#', while
        // the time fields are joined by dots. The hour may have one or two digits.
        const QRegularExpression caption(
            QStringLiteral(R"(^[A-Z][a-z]+day: \d{4}#\d{2}#\d{2} \d{1,2}\.\d{2}\.\d{2}$)"));
        QVERIFY2(caption.match(form->windowTitle()).hasMatch(), qPrintable(form->windowTitle()));
        // The reload leaves the count alone.
        QCOMPARE(form->Label3->text(), QStringLiteral("00:00:01"));
    }

    void captionReadsLeftToRightInArabic()
    {
        const RegionalSettings arabic =
            RegionalSettings::fromLocale(QLocale(QStringLiteral("ar_EG")));
        // Reloaded once the source is back: declared first, it ends last.
        const auto reload = qScopeGuard([] { Unit1::clockTexts().reloadSettings(); });
        const QScopedValueRollback source(Unit1::settingsSource());
        Unit1::settingsSource() = [arabic] { return arabic; };
        // Reloaded directly here, without announcing a change: the subject is the order of the
        // text, not the notification.
        Unit1::clockTexts().reloadSettings();
        const QString written = Unit1::clockTexts().ClockCaption(Unit1::stopwatch().dayName());
        QString shown;
        // The caption as first composed must not read left to right, or the check on the window
        // title would prove nothing.
        QVERIFY2(!readsLeftToRight(written, form->font(), &shown), qPrintable(shown));

        form->Timer1Timer();
        QVERIFY2(readsLeftToRight(form->windowTitle(), form->font(), &shown), qPrintable(shown));
        // The same length shows that the order was put right without extra direction marks being
        // added to the text.
        QCOMPARE(form->windowTitle().size(), written.size());
    }

    void roundControlsAreAccessibleButtons()
    {
        // Start, Stop, Reset and the display are painted, not widgets, so their accessible objects
        // come from the surface's own interface.
        QAccessibleInterface *client = QAccessible::queryAccessibleInterface(surface());
        QVERIFY(client);
        QStringList names;
        QAccessibleInterface *start = nullptr;
        QAccessibleInterface *display = nullptr;
        for (int i = 0; i < client->childCount(); ++i) {
            QAccessibleInterface *child = client->child(i);
            QVERIFY(child);
            // Clients walk this tree both ways, so child(), indexOfChild() and parent() have to
            // agree with one another.
            QCOMPARE(client->indexOfChild(child), i);
            QCOMPARE(child->parent(), client);
            if (child->role() == QAccessible::Button) {
                names.append(child->text(QAccessible::Name) + QLatin1Char('|') +
                             child->text(QAccessible::Description));
                if (child->text(QAccessible::Name) == QLatin1String("Start"))
                    start = child;
            }
            if (child->role() == QAccessible::StaticText)
                display = child;
        }
        // Name and description, the latter with the words of the tooltip. The order counts too:
        // accessiblePressRestsUnderAModalWindow() takes child 0 for Start.
        const QStringList expected{QStringLiteral("Start|Start Stopwatch"),
                                   QStringLiteral("Stop|Stop Stopwatch"),
                                   QStringLiteral("Reset|Reset Stopwatch")};
        QCOMPARE(names, expected);

        QVERIFY(start && start->actionInterface());
        QCOMPARE(start->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        // Accessible rectangles are in screen coordinates, hence the mapping; childAt() below
        // takes screen points as well.
        QCOMPARE(start->rect(), QRect(surface()->mapToGlobal(form->Shape1->bounds().topLeft()),
                                      form->Shape1->bounds().size()));
        QCOMPARE(client->childAt(start->rect().center().x(), start->rect().center().y()), start);
        // Has to do what a click on Start does; an interval of 1000 shows that the count is
        // running.
        start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(form->Timer2->interval(), 1000);

        QVERIFY(display);
        QCOMPARE(display->text(QAccessible::Name), QStringLiteral("Elapsed time"));
        form->Timer2Timer();
        QCOMPARE(display->text(QAccessible::Value), QStringLiteral("00:00:01"));
        // The display offers no action, as there is nothing on it to press.
        QVERIFY(!display->actionInterface());
        // The count is the display's text, as a label's would be, read on demand.
        QAccessibleTextInterface *count = display->textInterface();
        QVERIFY(count);
        QCOMPARE(count->characterCount(), 8);
        QCOMPARE(count->text(0, count->characterCount()), QStringLiteral("00:00:01"));
        QVERIFY(display->state().readOnly);
        const QRect digits = display->rect();
        // The first and the eighth character must touch the two ends of the display's rectangle,
        // so the character boxes cover exactly what is painted.
        QCOMPARE(count->characterRect(0).left(), digits.left());
        QCOMPARE(count->characterRect(7).right(), digits.right());
        // A round trip from index to point and back. Index 3 of "00:00:01" is the first digit of
        // the minutes.
        QCOMPARE(count->offsetAtPoint(count->characterRect(3).center()), 3);
        QVERIFY(!start->textInterface());

        // The check box is still there, after the painted controls.
        QAccessibleInterface *last = client->child(client->childCount() - 1);
        QCOMPARE(last->role(), QAccessible::CheckBox);
        QCOMPARE(last->text(QAccessible::Name), QStringLiteral("Minimize on Start"));
    }

    void accessiblePressRestsUnderAModalWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Save Options") << "save";
        QTest::newRow("About") << "about";
        QTest::newRow("error box") << "error";
    }
    void accessiblePressRestsUnderAModalWindow()
    {
        QFETCH(QString, window);
        QAccessibleInterface *client = QAccessible::queryAccessibleInterface(surface());
        // An accessible client can press without the mouse or keyboard, and so without Qt's own
        // blocking of input under a modal window. The surface has to refuse such a press itself.
        QAccessibleInterface *start = client->child(0);
        QCOMPARE(start->text(QAccessible::Name), QStringLiteral("Start"));
        // Stays at -1 if the handler below never runs, which the check for 0 then catches.
        int underTheWindow = -1;
        // The calls below block in a modal event loop, and that loop runs this timer. The form as
        // context cancels it should the window be destroyed first.
        QTimer::singleShot(0, form.get(), [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), 2000);
            start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            underTheWindow = form->Timer2->interval();
            QApplication::activeModalWidget()->close();
        });
        if (window == QLatin1String("save"))
            form->SaveLog1Click();
        else if (window == QLatin1String("about"))
            form->About1Click();
        else
            showErrorBox(QStringLiteral("wait"));
        // 0 means the press was made and started nothing.
        QCOMPARE(underTheWindow, 0);
        // Once the window is gone, the same press starts the count.
        start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(form->Timer2->interval(), 1000);
    }

    void closingEndsWithoutAsking()
    {
        // Closed while the count is running, the state in which a question would be most likely.
        form->Start1Click();
        // close() returns false when the close event is refused, so this also shows that the
        // window agreed to go.
        QVERIFY(form->close());
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(Unit1Test)
#include "tst_unit1.moc"
