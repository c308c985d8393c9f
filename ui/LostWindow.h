#pragma once

class QDialog;

namespace LostWindow {

/// Ends the modal show of `dialog` when the window system destroys its window behind the
/// program's back, as another X client may (XDestroyWindow, `xdotool windowclose`): exec()
/// returns as after the close box, and the next show makes the dialog a new window. Otherwise
/// the modal loop would go on for a window that nobody can see, and keep every other window
/// of the program from input.
void endWhenDestroyed(QDialog &dialog);

} // namespace LostWindow
