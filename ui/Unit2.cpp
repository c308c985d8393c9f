#include "Unit2.h"

void TfrmSaveOptions::ShowSaveOptions(const QString &, const QString &) {}

namespace Unit2 {
TfrmSaveOptions *frmSaveOptions()
{
    return nullptr;
}
TfrmSaveOptions *CreateSaveOptions()
{
    static TfrmSaveOptions dialog;
    return &dialog;
}
bool AskSaveBeforeExit()
{
    return false;
}
} // namespace Unit2
