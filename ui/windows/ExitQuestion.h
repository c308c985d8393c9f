// The Exit question, which asks whether to save a log before the program ends.
#pragma once

class QWidget;

enum class ExitAnswer
{
    Yes,
    No,
    None // the box went away unanswered: the desktop forced it
};

/// Asks over `over` whether to save a log before exiting; returns when the user answers or the
/// box is forced away.
ExitAnswer askSaveBeforeExit(QWidget *over);
