#pragma once

#include <QString>

#include <memory>

class QWidget;

/// The application's own window, where the system gives a program one to carry its taskbar
/// button: on Windows, a window of no area that owns the main window, so that the main window
/// has no button of its own, and whose caption, the button's text, is the application title.
/// Elsewhere there is none and the main window carries the title (ApplicationTitle).
class ApplicationWindow
{
public:
    /// The system's application window, or nullptr where the main window carries the title.
    static std::unique_ptr<ApplicationWindow> create();

    virtual ~ApplicationWindow() = default;

    /// The caption, which the taskbar button shows.
    virtual void setTitle(const QString &title) = 0;
    /// The caption as the system holds it.
    virtual QString title() const = 0;

    /// Makes `mainWindow` the window it owns and shows itself; called before each time the main
    /// window is first shown, as a change of its frame may make it anew. A minimize of the main
    /// window minimizes the application from then on.
    virtual void own(QWidget &mainWindow) = 0;

    /// Minimizes the application, and with it the main window, as the main window's Minimize
    /// does; `activateNext` gives the activation to the next window, else it stays where it is
    /// (a program started minimized takes it from no one).
    virtual void minimize(bool activateNext) = 0;
    virtual bool isMinimized() const = 0;
    /// Restores the application and its windows, as its taskbar button does.
    virtual void restore() = 0;

protected:
    ApplicationWindow() = default;
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;
};
