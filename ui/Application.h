#pragma once

#include "LaunchShow.h"

#include <QByteArray>
#include <QString>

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

/// Centres a window on its screen's work area. Before the window manager has framed it, the
/// frame is not known yet, so the client area is centred.
void centreOnScreen(QWidget &window);

/// Shows the main window for the first time as the program was asked to when it was started.
void showMainWindow(QWidget &window, LaunchShow how);

/// Minimizes the main window unless it is minimized already. The program then counts as
/// minimized until the main window is next activated: Wayland never tells a client that it
/// was minimized or restored, and Qt reports such a window as not minimized at once.
void minimize();
/// Whether the program is minimized: the main window is, or Minimize hid it and the window
/// has not been activated since. The taskbar shows the application title while it is.
bool isMinimized();
/// Called when the main window becomes active; ends a minimize of Minimize's.
void activated();

/// The platform to ask Qt for, from the user's QT_QPA_PLATFORM and DISPLAY; empty leaves
/// Qt's own choice. The X path comes first where a display offers it: on X a client learns
/// that it was minimized, and its icon name is what the taskbar shows.
QByteArray platformRequest(const QByteArray &chosen, const QByteArray &display);
/// Applies platformRequest to this process; called before the application object exists.
void choosePlatform();
/// Ends the message loop; the program then exits.
void terminate();

} // namespace Application
