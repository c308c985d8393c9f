#pragma once

#include <Qt>

/// The frame of every window of the program: a title over a border that cannot be dragged.
/// Without MSWindowsFixedSizeDialogHint, Windows gives a window of a fixed size a sizing border
/// anyway, and sizing cursors on it.
constexpr Qt::WindowFlags FixedTitle =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
/// That frame with its system menu and close button.
constexpr Qt::WindowFlags FixedFrame =
    FixedTitle | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

/// The frame a window is given while maximized, or again when restored: Windows maximizes no
/// window whose frame is fixed, and a window manager none without a Maximize function. The
/// maximized window's button restores it, and its border drags nothing.
constexpr Qt::WindowFlags frameWhenMaximized(Qt::WindowFlags flags, bool maximized)
{
    flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, !maximized);
    flags.setFlag(Qt::WindowMaximizeButtonHint, maximized);
    return flags;
}
