// The main window, Form1: the count, the three round controls, the menu and its keys, the
// two timers and the title clock; and the run's one stopwatch state and clock texts.
#pragma once

#include "ClockTexts.h"
#include "Stopwatch.h"
#include "StopwatchHost.h"

#include <QMainWindow>
#include <QSize>

#include <memory>

class ApplicationTitle;
class ControlSurface;
class EllipseShape;
class TextLabel;
class QAction;
class QCheckBox;
class QMenu;
class QTimer;
class SpokenStatus;

namespace Unit1 {

/// Where the clock texts read the regional settings from, at start-up and at every notice of a
/// change (SettingsNotice); the system's own until something else is put in.
ClockTexts::SettingsSource &settingsSource();
/// The clock texts of this run: the system clock and the user's regional settings.
ClockTexts &clockTexts();
/// The one stopwatch state of this run; the main window drives it, the Save Options dialog
/// reads its stamps and counts its logs.
Stopwatch &stopwatch();

} // namespace Unit1

/// The main window: three round controls, the elapsed-time display, the live clock caption.
class TForm1 : public QMainWindow, private StopwatchHost
{
    Q_OBJECT

public:
    /// A main window that carries `application`'s title; the title must outlive it.
    explicit TForm1(ApplicationTitle &application, QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls, named as in the window's layout.
    EllipseShape *Shape1 = nullptr;
    EllipseShape *Shape2 = nullptr;
    EllipseShape *Shape3 = nullptr;
    TextLabel *Label1 = nullptr;
    TextLabel *Label2 = nullptr;
    TextLabel *Label3 = nullptr;
    TextLabel *Label4 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    QMenu *Stopwatch1 = nullptr;
    QAction *Start1 = nullptr;
    QAction *Stop1 = nullptr;
    QAction *Reset1 = nullptr;
    QAction *SaveLog1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *About1 = nullptr;

    /// The client area below the menu bar, which paints the shapes and labels.
    ControlSurface *surface() const { return m_surface; }

    // Handlers.
    void FormCreate();
    void Timer1Timer();
    void Timer2Timer();
    void Start1Click();
    void Stop1Click();
    void Reset1Click();
    void Label1MouseUp();
    void Label2MouseUp();
    void Shape3MouseUp();
    void Label1MouseMove();
    void Label2MouseMove();
    void Label4MouseMove();
    void FormMouseMove();
    void SaveLog1Click();
    void Exit1Click();
    void About1Click();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void createMenu();
    void createTimers();
    /// F10: selects the first menu heading, as Alt does.
    void selectMenuBar();
    /// Keeps the window fixed in size, or filling the screen where it was started maximized.
    void followWindowState();
    /// Tells a screen reader what a command did to the count.
    void tellCount();

    // StopwatchHost
    void SetTickInterval(int milliseconds) override;
    int TickInterval() const override;
    void SetDisplayText(const QString &text) override;
    QString DisplayText() const override;
    void SetApplicationTitle(const QString &title) override;

    ApplicationTitle &m_application;
    ControlSurface *m_surface = nullptr;
    std::unique_ptr<SpokenStatus> m_spoken;
    QSize m_surfaceSize; // as the controls need it, which a maximized window exceeds
    bool m_centred = false;
    bool m_shown = false;
    bool m_maximizedAtLaunch = false;
};
