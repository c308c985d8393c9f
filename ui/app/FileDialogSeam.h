#pragma once

#include <QString>

#include <functional>

class QFileDialog;

/// Runs a file dialog that the caller has set up and returns the chosen path, or an empty string
/// when the user cancelled. The program shows the dialog; tests answer in the user's place and
/// may inspect how it was set up.
using FileDialogRunner = std::function<QString(QFileDialog &dialog)>;

/// Shows the dialog modally and returns its first selected file.
QString execFileDialog(QFileDialog &dialog);

/// The runner that the windows use; execFileDialog until something else is put in.
FileDialogRunner &fileDialogRunner();
