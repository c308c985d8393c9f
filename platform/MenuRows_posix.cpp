// The Linux desktops' menus are the toolkit's own: its style has their rows.
#include "MenuRows.h"

std::optional<MenuRows> systemMenuRows(int, int)
{
    return std::nullopt;
}
