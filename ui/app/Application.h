#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qnamespace.h>

class QWidget;

/// What the program does beyond Qt's that keeps no state: where its windows go, which platform
/// it asks for, where it starts, and its end. The title and the main window are
/// ApplicationTitle's.
namespace Application {

/// Centres a window, frame and all, on its screen's work area; called as it is first shown.
/// Until the window manager has framed it the frame is not known, so the client area is centred
/// at once, and the whole frame once the window is first exposed.
void centreOnScreen(QWidget &window);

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
/// Makes every Quit the application is sent end the program at once, as terminate() does,
/// however many windows are up: the session manager's Die when the user logs off, or the
/// system's end of session, which Qt delivers as a Quit that first closes each window and is
/// given up when one refuses (the Exit question does, as does every window during a save). The
/// program never refuses the end of the session. Called once the application exists.
void endAtEveryQuit();

/// The key a press is tried again as when it acted as nothing: the letter or digit `usKey`
/// that a US layout has at its place on the keyboard, where the user's layout gave `key`, a
/// letter of no Latin script (Cyrillic, Greek, Hebrew), and the press types no text into a
/// field: it is made with Ctrl or Alt, or the widget it goes to takes no text. 0 leaves the
/// press as it came, and where a layout has a Latin letter on the key, that letter counts.
int keyByPlace(int key, Qt::KeyboardModifiers modifiers, bool toTextField, int usKey);
/// Makes the single keys, the shortcuts and the menus' letters act by their place on the
/// keyboard in every layout, as they do on Windows: keyByPlace for every key press. Called once
/// the application exists.
void keysByPlace();

} // namespace Application
