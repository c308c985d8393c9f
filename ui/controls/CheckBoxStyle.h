#pragma once

class QStyle;

/// Check boxes as a keyboard user must see them on a black window: the focus shown as a
/// dotted rectangle around the caption, in the caption's colour; and the box edged in the text
/// colour, so that it shows where the palette makes the box as dark as the window. One style for
/// every check box, owned by the application.
QStyle *checkBoxStyle();
