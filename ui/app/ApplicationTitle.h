#pragma once

#include "ApplicationWindow.h"
#include "LaunchShow.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

/// The application's title, which the taskbar shows, and the main window.
///
/// Where the system has an application window (Windows), that window carries the title and the
/// taskbar button, and the main window always shows its caption. Elsewhere the main window
/// carries the title: it is always the window's icon name, and while the program is minimized,
/// its visible title too; otherwise the window shows its caption.
///
/// One is made in main for the program's life and given to the main window, which hands it to
/// the dialogs it opens. The error box, which any handler may raise, finds it as current().
class ApplicationTitle final
{
public:
    /// Reads a window's minimized state as the window system reports it, empty where it never
    /// does.
    using MinimizedReport = std::function<std::optional<bool>(const QWidget &)>;

    /// The title to start with, and the report the title rule reads: the window system's
    /// (WindowTitle) unless a test puts in another. Only one lives at a time.
    explicit ApplicationTitle(QString title, MinimizedReport report = {});
    ~ApplicationTitle();
    ApplicationTitle(const ApplicationTitle &) = delete;
    ApplicationTitle &operator=(const ApplicationTitle &) = delete;

    /// The one that lives now, or nullptr.
    static ApplicationTitle *current();

    QString title() const;
    void setTitle(const QString &title);

    /// The main window of the program; its title at that moment becomes its caption.
    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const;
    /// The main window's own title, shown whenever the program is not minimized.
    void setCaption(const QString &caption);
    /// Shows the title that the main window's state calls for; called when it changes.
    void updateWindowTitle();

    /// Shows the main window for the first time as the program was asked to when it was started.
    void showMainWindow(LaunchShow how);

    /// Minimizes the program unless it is minimized already: the application window and with
    /// it the main window where there is one, else the main window. Where the window system never
    /// reports a minimize (Wayland, where Qt also takes the window for not minimized at once),
    /// the program then counts as minimized while the main window is not active, until it is
    /// next activated.
    void minimize();
    /// Whether the program counts as minimized, by the title rule; the taskbar then shows the
    /// application title.
    bool isMinimized() const;
    /// Called when the main window becomes active; ends a minimize of ours.
    void activated();
    /// Brings the program back from minimized, as its taskbar entry does.
    void restore();
    /// The text of the program's taskbar entry: the application window's caption where there is
    /// one, else the main window's title.
    QString taskbarText() const;

    /// The title rule: whether the taskbar shows the application title rather than the caption.
    /// Where the window system reports the minimized state, the report decides, so a minimize that
    /// the window manager ignored keeps the caption. Where it reports nothing, a minimize of ours
    /// shows the application title once the window is no longer active.
    static bool showsApplicationTitle(std::optional<bool> reportedMinimized, bool minimizeAsked,
                                      bool active);

private:
    QString m_title;
    QString m_caption;
    QPointer<QWidget> m_mainWindow;
    bool m_minimizedByUs = false;
    MinimizedReport m_report;
    std::unique_ptr<ApplicationWindow> m_window; // where the system has one
};
