/*
 * Holds one process-wide runner, handed out by reference so that assigning to it redirects later
 * calls.
 */
#include "FileDialogSeam.h"

#include <QFileDialog>

QString execFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

FileDialogRunner &fileDialogRunner()
{
    static FileDialogRunner runner = &execFileDialog;
    return runner;
}
