// Windows' menus: a row is the text or the check mark, whichever is taller, and two pixels
// above and below; a separator half the height of a menu bar's button; a raised edge round
// the whole. The metrics are those of the screen's scale, which the program is aware of.
#include "MenuRows.h"

#include <algorithm>

#include <windows.h>

std::optional<MenuRows> systemMenuRows(int textHeight)
{
    MenuRows rows;
    rows.item = std::max(textHeight, GetSystemMetrics(SM_CYMENUCHECK)) + 4;
    rows.separator = GetSystemMetrics(SM_CYMENUSIZE) / 2;
    rows.frame = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER);
    return rows;
}
