#pragma once

#include <QString>

class QWidget;

/// The system's own message box, where the system has one its users know by sight (Windows'
/// MessageBoxW); elsewhere the callers show the toolkit's box.
namespace SystemMessageBox {

enum class Kind
{
    Error,   // the stop icon and a single OK
    Question // the question icon, Yes and No, Yes the default; Esc and the close box answer nothing
};

enum class Answer
{
    None, // no system box here, or it went away unanswered
    Ok,
    Yes,
    No
};

/// Whether show() shows the system's box here.
bool available();

/// Shows the box over `owner`'s window, which it blocks until answered (with no owner, every
/// window of the program), and returns the answer. The program's timers and posted events go
/// on while it is up: the system's box runs a message loop that dispatches them.
Answer show(Kind kind, const QString &caption, const QString &text, QWidget *owner);

/// From now on available() is false on every system: for tests that read the toolkit's box.
void useToolkitBoxes();

} // namespace SystemMessageBox
