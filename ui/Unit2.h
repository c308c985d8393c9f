#pragma once

#include <QDialog>

/// PLACEHOLDER until the Save Options dialog lands.
class TfrmSaveOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSaveOptions(QWidget *parent = nullptr) : QDialog(parent) {}
    void ShowSaveOptions(const QString &startText, const QString &endText);
};

namespace Unit2 {
TfrmSaveOptions *frmSaveOptions();
TfrmSaveOptions *CreateSaveOptions();
bool AskSaveBeforeExit();
} // namespace Unit2
