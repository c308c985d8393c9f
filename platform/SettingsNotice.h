#pragma once

#include <functional>

class QWidget;

/// The system's notice that the user changed the regional settings.
namespace SettingsNotice {

/// Calls `changed` whenever the notice reaches `window`, for as long as the window lives.
/// On POSIX systems the notice is Qt's locale-change event: desktops announce no change to a
/// running program there, so only a change of the program's own default locale sends it.
void watch(QWidget &window, std::function<void()> changed);

} // namespace SettingsNotice
