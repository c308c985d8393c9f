#pragma once

/// Keeps out of the user's folders the settings that Qt's own parts keep for themselves where
/// they are used: the file chooser writes its folder history, its view and the sizes of its
/// parts when it goes. The program keeps nothing between runs: no settings file, no registry
/// key. Called once at start-up, before the application object exists.
void keepNoQtSettings();
