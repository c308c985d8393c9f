#pragma once

#include <QFont>

/// The faces the window layouts name, then faces with the same metrics that Linux desktops
/// have (Liberation, from fonts-liberation2).
QFont SansSerifFont(int pixels, bool bold = false);
QFont MonospaceFont(int pixels, bool bold = false);
/// The sans-serif face at a size in points, as dialogs' own fonts are given.
QFont SansSerifPointFont(int points);
