#pragma once

#include <QString>

class QWidget;

/// What the program's application object does beyond Qt's: the application title, which the
/// taskbar shows, and minimizing or ending the whole program.
///
/// Qt has no hidden application window to carry the title, so the main window carries it: it is
/// always the window's icon name, and while the program is minimized, its visible title too.
namespace Application {

QString Title();
void SetTitle(const QString &title);

/// The window that carries the title; it becomes the main window of the program.
void SetMainWindow(QWidget *window);
QWidget *MainWindow();

/// Centres a window on its screen's work area. Before the window manager has framed it, the
/// frame is not known yet, so the client area is centred.
void CentreOnScreen(QWidget &window);

/// Minimizes the main window unless it is minimized already.
void Minimize();
/// Ends the message loop; the program then exits.
void Terminate();

} // namespace Application
