#pragma once

#include <QString>

class QWidget;

namespace WindowTitle {

/// Sets a top-level window's title so that the window manager receives it as one change: the
/// modern and the legacy title properties reach the display server together.
void set(QWidget &window, const QString &title);

} // namespace WindowTitle
