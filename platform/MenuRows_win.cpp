// Windows' menus: a row is the text or the check mark, whichever is taller, and two pixels
// above and below; a separator half the height of a menu bar's button; a raised edge round
// the whole. Across a row: the check mark's column and four pixels, the text, the shortcuts
// in a column of their own, then room for a submenu's arrow, two pixels and a letter. The
// column starts a letter (the menu font's average) after the widest text as counted from the
// menu's edge, not the row's, so a frame's width before that. The metrics are those of the
// screen's scale, which the program is aware of.
#define OEMRESOURCE
#include "MenuRows.h"

#include <algorithm>

#include <windows.h>

namespace {

int arrowWidth()
{
    HBITMAP arrow = LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_MNARROW));
    BITMAP bitmap{};
    const bool known = arrow && GetObjectW(arrow, sizeof bitmap, &bitmap);
    if (arrow)
        DeleteObject(arrow);
    return known ? int(bitmap.bmWidth) : GetSystemMetrics(SM_CXMENUCHECK);
}

} // namespace

std::optional<MenuRows> systemMenuRows(int textHeight, int alphabetWidth)
{
    MenuRows rows;
    rows.item = std::max(textHeight, GetSystemMetrics(SM_CYMENUCHECK)) + 4;
    rows.separator = GetSystemMetrics(SM_CYMENUSIZE) / 2;
    rows.frame = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER);
    const int letter = (alphabetWidth / 26 + 1) / 2; // as the system rounds its average
    rows.textLeft = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    rows.shortcutGap = letter - rows.frame;
    rows.right = rows.frame + letter + 2 + arrowWidth();
    return rows;
}
