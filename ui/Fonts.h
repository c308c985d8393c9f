#pragma once

#include <QFont>

/// The faces the window layouts name, then the faces that stand in for them on Linux: Carlito
/// (fonts-crosextra-carlito), whose letters are as narrow as the layouts were drawn for, so the
/// stamps stand whole left of Save; Liberation Mono (fonts-liberation2) for the display.
QFont SansSerifFont(int pixels, bool bold = false);
QFont MonospaceFont(int pixels, bool bold = false);
/// The sans-serif face at a size in points, as dialogs' own fonts are given.
QFont SansSerifPointFont(int points);
