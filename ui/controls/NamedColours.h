#pragma once

#include <QColor>

/// The named colours the window layouts use, with their exact values.
namespace NamedColour {

inline const QColor Yellow{255, 255, 0};
inline const QColor Red{255, 0, 0};
inline const QColor Lime{0, 255, 0};
inline const QColor Aqua{0, 255, 255};
inline const QColor White{255, 255, 255};
inline const QColor Grey{128, 128, 128};
inline const QColor Silver{192, 192, 192};

} // namespace NamedColour
