#pragma once

#include "LaunchShow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

/// What the program's application object does beyond Qt's: the application title, which the
/// taskbar shows, and minimizing or ending the whole program.
///
/// Qt has no hidden application window to carry the title, so the main window carries it: it is
/// always the window's icon name, and while the program is minimized, its visible title too;
/// otherwise the window shows its caption.
namespace Application {

QString title();
void setTitle(const QString &title);

/// The window that carries the title; it becomes the main window of the program, and its
/// title at that moment becomes its caption.
void setMainWindow(QWidget *window);
QWidget *mainWindow();
/// The main window's own title, shown whenever the program is not minimized.
void setCaption(const QString &caption);
/// Shows the title that the main window's state calls for; called when it changes.
void updateWindowTitle();

/// Centres a window, frame and all, on its screen's work area; called as it is first shown.
/// Until the window manager has framed it the frame is not known, so the client area is centred
/// at once, and the whole frame once the window is first exposed.
void centreOnScreen(QWidget &window);

/// Shows the main window for the first time as the program was asked to when it was started.
void showMainWindow(QWidget &window, LaunchShow how);

/// Minimizes the main window unless it is minimized already. Where the window system never
/// reports a minimize (Wayland, where Qt also takes the window for not minimized at once), the
/// program then counts as minimized while the main window is not active, until it is next
/// activated.
void minimize();

/// The title rule: whether the taskbar shows the application title rather than the caption.
/// Where the window system reports the minimized state, the report decides, so a minimize that
/// the window manager ignored keeps the caption. Where it reports nothing, a minimize of ours
/// shows the application title once the window is no longer active.
bool showsApplicationTitle(std::optional<bool> reportedMinimized, bool minimizeAsked, bool active);
/// Reads a window's minimized state as the window system reports it, empty where it never does.
using MinimizedReport = std::function<std::optional<bool>(const QWidget &)>;
/// The report the title rule reads: the window system's (WindowTitle) unless a test puts in
/// another.
MinimizedReport &minimizedReport();
/// Whether the program counts as minimized, by the title rule; the taskbar then shows the
/// application title.
bool isMinimized();
/// Called when the main window becomes active; ends a minimize of Minimize's.
void activated();

/// The platform to ask Qt for, from the user's QT_QPA_PLATFORM and DISPLAY; empty leaves
/// Qt's own choice. The X path comes first where a display offers it: on X a client learns
/// that it was minimized, and its icon name is what the taskbar shows.
QByteArray platformRequest(const QByteArray &chosen, const QByteArray &display);
/// Applies platformRequest to this process; called before the application object exists.
void choosePlatform();

/// With ProductInDocumentsOption among `arguments`, makes the user's documents folder the current
/// one, where there is such a folder; the current folder stays otherwise.
void enterDocumentsIfAsked(const QStringList &arguments);
/// Ends the message loop; the program then exits.
void terminate();

} // namespace Application
