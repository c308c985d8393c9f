#pragma once

#include <optional>

/// The rows of the system's own drop-down menus, and where in a row its text goes, in the
/// screen's pixels.
struct MenuRows
{
    int item = 0;        // a row of text
    int separator = 0;   // the line between groups
    int frame = 0;       // the border round the rows, on every side
    int textLeft = 0;    // from a row's left edge to its text: the check mark's column
    int shortcutGap = 0; // from the end of the widest text to the column of the shortcuts
    int right = 0;       // from the end of the widest shortcut to the row's right edge
};

/// The rows the system gives a drop-down menu whose text is textHeight pixels high (its cell,
/// leading included) and whose letters a-z and A-Z are alphabetWidth pixels wide together, at
/// the screen's scale; none where the toolkit's own style is the desktop's.
std::optional<MenuRows> systemMenuRows(int textHeight, int alphabetWidth);
