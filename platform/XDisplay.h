#pragma once

#include <QByteArray>

/// The X display named for this process, which the program asks Qt for first; empty where the
/// windows are the system's own, as on Windows (where Wine passes DISPLAY through).
QByteArray xDisplayName();
