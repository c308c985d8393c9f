#include "SettingsChange.h"

#include <QWidget>

#include <windows.h>

void announceSettingsChange(QWidget &window)
{
    // The system broadcasts it to every top-level window; the main window's copy is the one
    // that counts.
    ::SendMessageW(reinterpret_cast<HWND>(window.winId()), WM_SETTINGCHANGE, 0,
                   reinterpret_cast<LPARAM>(L"intl"));
}
