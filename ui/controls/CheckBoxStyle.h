#pragma once

class QStyle;
class QWidget;

/// Check boxes as a keyboard user must see them on a black window: the focus shown as a
/// dotted rectangle around the caption, in the caption's colour; and the box edged in the text
/// colour, so that it shows where the palette makes the box as dark as the window. One style for
/// every check box, owned by the application. Where the system hides focus cues until the
/// keyboard is used (Windows), the rectangle follows the window's state.
QStyle *checkBoxStyle();

/// Keeps the window's focus cues as the system keeps them: on Windows hidden from its first
/// show until a key that moves the focus, or Alt, is pressed in it.
void followKeyboardCues(QWidget &window);
