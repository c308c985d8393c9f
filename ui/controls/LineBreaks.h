#pragma once

#include <QChar>

/// Whether a character ends a line for some reader of a text.
bool isLineBreak(QChar c);
