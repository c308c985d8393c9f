/*
 * Runs a file dialog modally through a replaceable runner; a cancelled dialog and an empty
 * selection both give an empty string.
 */
#include "FileDialogSeam.h"

#include <QFileDialog>

QString ExecFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

FileDialogRunner &fileDialogRunner()
{
    static FileDialogRunner runner = &ExecFileDialog;
    return runner;
}
