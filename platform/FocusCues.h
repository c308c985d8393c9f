#pragma once

class QWidget;

/// Whether a window shows where the focus is. Windows hides the focus cues of a window until
/// the keyboard is used in it (unless the user asked to see them always), and keeps that state
/// in the window itself; elsewhere they always show.
namespace FocusCues {

/// Sets a new window's state as Windows sets it: hidden, unless the user keeps them shown.
void start(QWidget &window);
/// The keyboard was used in the window: its cues show from now on.
void keyboardUsed(QWidget &window);
bool shown(const QWidget &window);

} // namespace FocusCues
