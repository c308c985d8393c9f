#pragma once

/// How the program was asked to show its main window when it was started.
enum class LaunchShow
{
    Normal,
    Minimized, // as a shortcut set to run minimized asks
    Maximized
};

LaunchShow launchShowCommand();
