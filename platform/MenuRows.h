#pragma once

#include <optional>

/// The rows of the system's own drop-down menus, in the screen's pixels.
struct MenuRows
{
    int item = 0;      // a row of text
    int separator = 0; // the line between groups
    int frame = 0;     // the border round the rows, on every side
};

/// The rows the system gives a drop-down menu whose text is textHeight pixels high (its cell,
/// leading included), at the screen's scale; none where the toolkit's own style is the
/// desktop's.
std::optional<MenuRows> systemMenuRows(int textHeight);
