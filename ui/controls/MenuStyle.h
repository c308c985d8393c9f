#pragma once

class QStyle;

/// Drop-down menus with the rows and the border of the system's own menus where the system
/// draws them otherwise than the toolkit's style (Windows): the style's own elsewhere. One
/// style for every menu, owned by the application.
QStyle *menuStyle();
