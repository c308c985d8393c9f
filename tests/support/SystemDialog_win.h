#pragma once

#include <windows.h>

/// The visible dialog window of this thread, none if there is none: a message box of the
/// system's is one, and none of Qt's windows is of the dialog class.
HWND systemDialogUp();
