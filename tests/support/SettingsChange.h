#pragma once

class QWidget;

/// Gives `window` the notice the system sends when the user changes the regional settings, in
/// the system's own form.
void announceSettingsChange(QWidget &window);
