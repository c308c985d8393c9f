#pragma once

#include <QByteArray>

/// The X display named for this process, which the program asks Qt for first; empty where the
/// windows are the system's own, as on Windows (where Wine passes DISPLAY through).
QByteArray xDisplayName();

/// Held around the construction of the application object. While it lives, a window system
/// that cannot be reached (no display named, no X server, no Wayland compositor) ends the
/// program with one line on stderr and status 1 instead of Qt's abort; the messages Qt gave
/// on its way there are dropped. After a good start they are passed on, in order.
class NoDisplayGuard
{
public:
    NoDisplayGuard();
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard &) = delete;
    NoDisplayGuard &operator=(const NoDisplayGuard &) = delete;
};
