// The main window, Form1: its layout, its handlers and the stopwatch's host.
#include "Unit1.h"

#include "About.h"
#include "AppError.h"
#include "Application.h"
#include "ApplicationTitle.h"
#include "CheckBoxStyle.h"
#include "ControlSurface.h"
#include "ErrorBox.h"
#include "FixedFrame.h"
#include "Fonts.h"
#include "LocaleSettings.h"
#include "LostWindow.h"
#include "MenuItemAccessibility.h"
#include "MenuStyle.h"
#include "NamedColours.h"
#include "ReadingOrder.h"
#include "SettingsNotice.h"
#include "SpokenStatus.h"
#include "Unit2.h"

#include <QCheckBox>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace Unit1 {

ClockTexts::SettingsSource &settingsSource()
{
    static ClockTexts::SettingsSource source = &LocaleSettings::read;
    return source;
}

ClockTexts &clockTexts()
{
    static const SystemClock clock;
    static ClockTexts texts(clock, [] { return settingsSource()(); });
    return texts;
}

Stopwatch &stopwatch()
{
    // Measured against the steady clock: a tick that came late counts the seconds it missed.
    static const SteadyClock steady;
    static Stopwatch state(clockTexts(), &steady);
    return state;
}

} // namespace Unit1

namespace {

using namespace NamedColour;

using Handler = void (TForm1::*)();

/// Starts a periodic timer; a system that refuses one leaves it inactive, or, where Qt could
/// not ask for one (Qt 6.4), active under the id 0 of no timer.
void startOrRaise(QTimer &timer)
{
    timer.start();
    if (!timer.isActive() || timer.timerId() <= 0)
        throw AppError(QStringLiteral("Not enough timers available"));
}

struct ShapeRow
{
    EllipseShape *TForm1::*field;
    const char *name;
    QRect bounds;
    QColor outline;
    const char *hint;
    Handler mouseUp;
    Handler mouseMove;
};

struct LabelRow
{
    TextLabel *TForm1::*field;
    const char *name;
    QRect bounds;
    const char *text;
    QFont font;
    Qt::Alignment alignment;
    const char *hint;
    Handler mouseUp;
    Handler mouseMove;
};

} // namespace

TForm1::TForm1(ApplicationTitle &application, QWidget *parent)
    : QMainWindow(parent), m_application(application)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | FixedFrame | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Stopwatch"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/stopwatch-16.xpm"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/stopwatch-32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/stopwatch-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/stopwatch-64.png"), QSize(64, 64));
    setWindowIcon(icon);
    setFont(textFont());

    createControls();
    createMenu();
    createTimers();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_application.setMainWindow(this);
    // The settings are read again whenever the system says they changed.
    SettingsNotice::watch(*this, [] { guarded([] { Unit1::clockTexts().reloadSettings(); }); });
    // A main window that another program destroyed can be neither seen nor closed: the program
    // ends as closing it would end it, whatever dialog is up.
    LostWindow::watch(*this, [] { guarded([] { Application::terminate(); }); });
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    Unit1::stopwatch().detach();
    if (m_application.mainWindow() == this)
        m_application.setMainWindow(nullptr);
}

void TForm1::createControls()
{
    m_surface = new ControlSurface(this);
    m_surface->setObjectName(QStringLiteral("ClientArea"));
    m_surface->setFixedSize(302, 164);
    QPalette black = m_surface->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_surface->setPalette(black);
    m_surface->onMouseMove = [this] { FormMouseMove(); };
    setCentralWidget(m_surface);

    const QFont word = sansSerifFont(16, true);
    // clang-format off
    const ShapeRow shapes[] = {
        // field          name      left top width height  outline  hint
        {&TForm1::Shape1, "Shape1", {  7, 17, 97, 49},     Yellow,  "Start Stopwatch",
         &TForm1::Label1MouseUp, &TForm1::Label1MouseMove},
        {&TForm1::Shape2, "Shape2", {107, 17, 97, 49},     Red,     "Stop Stopwatch",
         &TForm1::Label2MouseUp, &TForm1::Label2MouseMove},
        {&TForm1::Shape3, "Shape3", {216, 17, 81, 49},     Lime,    "Reset Stopwatch",
         &TForm1::Shape3MouseUp, &TForm1::Label4MouseMove},
    };
    const LabelRow labels[] = {
        // field          name      left top width height  text        font           alignment
        {&TForm1::Label1, "Label1", { 36, 32,  41, 20},    "Start",    word,          Qt::AlignLeft,
         "Start Stopwatch", &TForm1::Label1MouseUp, &TForm1::Label1MouseMove},
        {&TForm1::Label2, "Label2", {137, 31,  39, 20},    "Stop",     word,          Qt::AlignLeft,
         "Stop Stopwatch",  &TForm1::Label2MouseUp, &TForm1::Label2MouseMove},
        {&TForm1::Label3, "Label3", { 67, 99, 168, 40},    "00:00:00", monospaceFont(35, true), Qt::AlignRight,
         "",                nullptr,                nullptr},
        {&TForm1::Label4, "Label4", {232, 31,  49, 20},    "Reset",    word,          Qt::AlignLeft,
         "Reset Stopwatch", &TForm1::Shape3MouseUp, &TForm1::Label4MouseMove},
    };
    // clang-format on

    const auto bind = [this](GraphicControl &control, const char *hint, Handler mouseUp,
                             Handler mouseMove) {
        control.setHint(QString::fromLatin1(hint));
        if (mouseUp)
            control.onMouseUp = [this, mouseUp] { (this->*mouseUp)(); };
        if (mouseMove)
            control.onMouseMove = [this, mouseMove] { (this->*mouseMove)(); };
    };
    for (const ShapeRow &row : shapes) {
        auto *shape = m_surface->add(
            std::make_unique<EllipseShape>(QString::fromLatin1(row.name), row.bounds, row.outline));
        bind(*shape, row.hint, row.mouseUp, row.mouseMove);
        this->*row.field = shape;
    }
    for (const LabelRow &row : labels) {
        auto *label = m_surface->add(std::make_unique<TextLabel>(
            QString::fromLatin1(row.name), row.bounds, QString::fromLatin1(row.text), row.font,
            White, row.alignment));
        bind(*label, row.hint, row.mouseUp, row.mouseMove);
        this->*row.field = label;
        // A face wider than the layout's keeps the word centred where the layout has it, on
        // its ellipse.
        if (row.alignment == Qt::AlignLeft && label->bounds().width() > row.bounds.width()) {
            QRect centred = label->bounds();
            centred.moveLeft(row.bounds.left() - (centred.width() - row.bounds.width()) / 2);
            label->setBounds(centred);
        }
    }

    // The round controls are painted, so screen readers learn of them from us. Each ellipse
    // stands for its button; the words on them would only repeat the names.
    const auto button = [](EllipseShape *shape, const char *name) {
        shape->setAccessible(
            {QAccessible::Button, QString::fromLatin1(name), shape->hint(), shape->onMouseUp});
    };
    button(Shape1, "Start");
    button(Shape2, "Stop");
    button(Shape3, "Reset");
    // Read when asked, as a timer is: each change is told as a change of its text, which a
    // screen reader does not speak every second. (Qt's bridge has no timer role: a clock would
    // reach it as an unknown object.) What a command does to it is told once (tellCount), and
    // the taskbar's text is the window's status.
    Label3->setAccessible({QAccessible::StaticText, QStringLiteral("Elapsed time"), {}, {}});
    m_spoken = std::make_unique<SpokenStatus>(m_surface);

    CheckBox1 = new QCheckBox(QStringLiteral("Minimize on Start"), m_surface);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFont(textFont());
    // At least the layout's size, and as wide as its caption needs in the face it has; the
    // layout's height holds a 13-pixel line, and as much around a taller one.
    const QSize box(qMax(114, CheckBox1->sizeHint().width()),
                    qMax(17, CheckBox1->fontMetrics().height() + 4));
    CheckBox1->setGeometry(QRect(QPoint(7, 142), box));
    m_surface->setFixedHeight(qMax(m_surface->height(), CheckBox1->geometry().bottom() + 1));
    m_surfaceSize = m_surface->size();
    QPalette silver = CheckBox1->palette();
    silver.setColor(QPalette::WindowText, Silver);
    CheckBox1->setPalette(silver);
    CheckBox1->setStyle(checkBoxStyle());
    CheckBox1->setFocus();
    followKeyboardCues(*this);
}

void TForm1::createMenu()
{
    struct ItemRow
    {
        QAction *TForm1::*field;
        const char *name;
        const char *caption;
        QKeyCombination shortcut;
        Handler command;
    };
    // clang-format off
    const ItemRow stopwatchItems[] = {
        // field            name         caption     shortcut              command
        {&TForm1::Start1,   "Start1",    "Start",    Qt::Key_S,            &TForm1::Start1Click},
        {&TForm1::Stop1,    "Stop1",     "Stop",     Qt::Key_Escape,      &TForm1::Stop1Click},
        {&TForm1::Reset1,   "Reset1",    "Reset",    Qt::Key_R,            &TForm1::Reset1Click},
        {nullptr,           "N1",        "-",        {},                   nullptr},
        {&TForm1::SaveLog1, "SaveLog1",  "Save Log", Qt::CTRL | Qt::Key_S, &TForm1::SaveLog1Click},
        {nullptr,           "N2",        "-",        {},                   nullptr},
        {&TForm1::Exit1,    "Exit1",     "E&xit",    Qt::CTRL | Qt::Key_X, &TForm1::Exit1Click},
    };
    const ItemRow helpItems[] = {
        {&TForm1::About1,   "About1",    "&About",   Qt::Key_F1,           &TForm1::About1Click},
    };
    // clang-format on

    installMenuItemAccessibility(); // the shortcuts read as a screen reader looks for them
    const auto fill = [this](QMenu *menu, const auto &items) {
        for (const ItemRow &row : items) {
            if (!row.field) {
                menu->addSeparator()->setObjectName(QString::fromLatin1(row.name));
                continue;
            }
            QAction *action = menu->addAction(QString::fromLatin1(row.caption));
            action->setObjectName(QString::fromLatin1(row.name));
            action->setShortcut(QKeySequence(row.shortcut));
            action->setAutoRepeat(true);
            connect(action, &QAction::triggered, this,
                    [this, command = row.command] { guarded([&] { (this->*command)(); }); });
            this->*row.field = action;
        }
    };
    Stopwatch1 = menuBar()->addMenu(QStringLiteral("&Stopwatch"));
    Stopwatch1->setObjectName(QStringLiteral("Stopwatch1"));
    fill(Stopwatch1, stopwatchItems);
    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    fill(Help1, helpItems);
    // A drop-down is a window of its own, which takes the application's menu font rather than
    // the bar's: the same text in both, in the rows the system gives its menus.
    for (QMenu *menu : {Stopwatch1, Help1}) {
        menu->setFont(textFont());
        menu->setStyle(menuStyle());
    }

    // Desktop users reach the menu bar with F10 as well as with Alt.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(menuKey, &QShortcut::activated, this, guardedSlot(this, &TForm1::selectMenuBar));
}

void TForm1::selectMenuBar()
{
    // What a tap of Alt does: the first heading is selected and the arrow keys move through the
    // menus. Qt's menu bar keeps that mode to itself and enters it on Alt, so it is given one.
    // (A key event of Alt itself reports Alt as held when it was not, and the other way round.)
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &press);
    QCoreApplication::sendEvent(this, &release);
}

void TForm1::createTimers()
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guardedSlot(this, &TForm1::Timer1Timer));
    // Unguarded on purpose: without its clock the window is not made, and start-up fails.
    startOrRaise(*Timer1);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(Stopwatch::StoppedInterval);
    connect(Timer2, &QTimer::timeout, this, guardedSlot(this, &TForm1::Timer2Timer));
}

// --- Stopwatch host ---------------------------------------------------------------------------

void TForm1::SetTickInterval(int milliseconds)
{
    // QTimer::start and setInterval both restart a running period; the same interval must not.
    if (milliseconds == Timer2->interval())
        return;
    Timer2->stop();
    Timer2->setInterval(milliseconds);
    if (milliseconds != Stopwatch::StoppedInterval)
        startOrRaise(*Timer2);
}

int TForm1::TickInterval() const
{
    return Timer2->interval();
}

void TForm1::SetDisplayText(const QString &text)
{
    Label3->setText(text);
}

QString TForm1::DisplayText() const
{
    return Label3->text();
}

void TForm1::SetApplicationTitle(const QString &title)
{
    m_application.setTitle(title);
    m_spoken->setStatus(title);
}

// --- Handlers ---------------------------------------------------------------------------------

void TForm1::FormCreate()
{
    Unit1::stopwatch().attach(*this);
    Unit1::stopwatch().Initialize();
}

void TForm1::Timer1Timer()
{
    m_application.setCaption(
        shownLeftToRight(Unit1::clockTexts().ClockCaption(Unit1::stopwatch().dayName())));
}

void TForm1::Timer2Timer()
{
    Unit1::stopwatch().Tick();
}

void TForm1::Start1Click()
{
    Unit1::stopwatch().Start();
    tellCount();
}

void TForm1::Stop1Click()
{
    Unit1::stopwatch().Stop();
    tellCount();
}

void TForm1::Reset1Click()
{
    Unit1::stopwatch().Reset();
    tellCount();
}

void TForm1::Label1MouseUp()
{
    Start1Click();
    if (CheckBox1->isChecked())
        m_application.minimize();
}

void TForm1::Label2MouseUp()
{
    Stop1Click();
}

void TForm1::Shape3MouseUp()
{
    Reset1Click();
}

void TForm1::Label1MouseMove()
{
    Label1->setColor(Yellow);
}

void TForm1::Label2MouseMove()
{
    Label2->setColor(Red);
}

void TForm1::Label4MouseMove()
{
    Label4->setColor(Lime);
}

void TForm1::FormMouseMove()
{
    for (TextLabel *word : {Label1, Label2, Label4})
        word->setColor(White);
}

void TForm1::SaveLog1Click()
{
    Unit2::saveLog(Unit1::stopwatch(), m_application);
}

void TForm1::Exit1Click()
{
    Unit2::exitOfferingToSave(Unit1::stopwatch(), m_application);
}

void TForm1::About1Click()
{
    ShowAboutBox(Unit1::clockTexts().settings().thousandsSeparator, m_application.mainWindow());
}

void TForm1::tellCount()
{
    const bool counting = TickInterval() != Stopwatch::StoppedInterval;
    m_spoken->tell((counting ? QStringLiteral("Counting, ") : QStringLiteral("Stopped, ")) +
                   DisplayText());
}

// --- Window -----------------------------------------------------------------------------------

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        followWindowState();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_application.activated();
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        m_application.updateWindowTitle();
    QMainWindow::changeEvent(event);
}

void TForm1::followWindowState()
{
    const Qt::WindowStates state = windowState();
    // Maximized only as the program was started (a shortcut set to Maximized): a maximize
    // asked for once the window is up (a title bar drawn by Qt on Wayland, a compositor's key)
    // is given back at once. A restore from minimized keeps what was started maximized.
    if (state & Qt::WindowMaximized) {
        if (!m_shown)
            m_maximizedAtLaunch = true;
        if (!m_maximizedAtLaunch) {
            setWindowState(state & ~Qt::WindowMaximized);
            return;
        }
    } else if (!(state & Qt::WindowMinimized)) {
        m_maximizedAtLaunch = false;
    }
    if (state & Qt::WindowMinimized)
        return;
    // Maximized, the black ground fills the screen with the controls at their usual places;
    // otherwise the window is as small as its controls, and no larger.
    const bool filling = state & Qt::WindowMaximized;
    const Qt::WindowFlags frame = frameWhenMaximized(windowFlags(), filling);
    if (frame != windowFlags()) {
        // Told to the window as it is: setWindowFlags would hide it and show it again.
        overrideWindowFlags(frame);
        if (QWindow *handle = windowHandle())
            handle->setFlags(frame);
    }
    if (filling) {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        m_surface->setMinimumSize(m_surfaceSize);
        m_surface->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        m_surface->setFixedSize(m_surfaceSize);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        layout()->activate();
        if (m_shown && !m_centred) {
            m_centred = true;
            Application::centreOnScreen(*this);
        }
    }
}

void TForm1::showEvent(QShowEvent *event)
{
    m_shown = true;
    if (!m_centred && !isMinimized() && !isMaximized()) {
        m_centred = true;
        Application::centreOnScreen(*this);
    }
    QMainWindow::showEvent(event);
}
