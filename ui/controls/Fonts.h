#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

/// The faces the window layouts name, then the faces that stand in for them on Linux: Carlito
/// (fonts-crosextra-carlito), whose letters are as narrow as the layouts were drawn for, so the
/// stamps stand whole left of Save; Liberation Mono (fonts-liberation2) for the display. Of
/// these, the first that is installed.
QFont sansSerifFont(int pixels, bool bold = false);
QFont monospaceFont(int pixels, bool bold = false);
/// The sans-serif face at the size of the windows' texts: 8 points on Windows, as its dialogs
/// have it, so that it follows the screen's dots per inch and takes the bitmap face's own size;
/// 11 pixels elsewhere.
QFont textFont();
/// The sans-serif face at a size in points, as dialogs' own fonts are given.
QFont sansSerifPointFont(int points);

/// The faces a font made from `faces` names: the first of them that is installed, alone; all of
/// `faces` when none is, so that the platform's substitutes still apply. A face that is not
/// installed costs a walk through the platform's substitutes each time a font is matched. The
/// faces after the first installed one would only stand in for letters it lacks, and a font that
/// names more than one has Qt list the fallbacks of every installed family at its first use (a
/// tenth of the start-up under Wine); a font of one face falls back to the system's only when a
/// letter asks for it.
QStringList chosenFaces(const QStringList &faces);
