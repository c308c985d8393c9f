// The Save Options dialog, frmSaveOptions: the log's file name, project and comment, the
// stamps, Save; and the Save Log and Exit commands that show it.
#pragma once

#include <QDialog>

class ApplicationTitle;
class SaveInProgress;
class Stopwatch;
class QFileDialog;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
struct TimeLogRecord;

/// The Save Options dialog: the log file's name, the project, a comment, and the session's
/// stamps; Save writes the time log.
///
/// It has no Cancel: Esc does nothing, the close box leaves without saving. Save stays disabled
/// until the file name is first edited, and while it is empty. While a save runs, the dialog
/// starts nothing else, and no window of the program closes: a request to close one waits for
/// the save's end and the user's look at its outcome.
class TfrmSaveOptions : public QDialog
{
    Q_OBJECT

public:
    /// A dialog that saves the logs of `stopwatch` under `application`'s title as it reads at
    /// the save; both must outlive it.
    explicit TfrmSaveOptions(Stopwatch &stopwatch, const ApplicationTitle &application,
                             QWidget *parent = nullptr);

    // Controls, named as in the dialog's layout.
    QLabel *lblStart = nullptr;
    QLabel *lblEnd = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *txtfilename = nullptr;
    QPushButton *Button1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLineEdit *txtprojectname = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QLineEdit *txtcomment = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QFileDialog *OpenDialog1 = nullptr; // made on the first browse

    /// Puts the stamps into the labels, then shows the dialog modally and returns when it closes.
    /// Everything else stays as the user left it.
    void ShowSaveOptions(const QString &startText, const QString &endText);

    // Handlers.
    void txtfilenameChange();
    void Button1Click();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void createOpenDialog();

    void holdTexts();
    /// Where the stamps stand and how wide they may be, from the widest stamp the stopwatch's
    /// formats can give.
    void placeStamps();
    /// Widens the group frames, the fields with them, by `pixels`.
    void widen(int pixels);
    void showStamp(QLabel *label, const QString &line);

    Stopwatch *m_stopwatch;
    const ApplicationTitle *m_application;
    bool m_placed = false;
    // While a save runs: Save and Browse start nothing, and what would close a window waits.
    SaveInProgress *m_save = nullptr;
    // The last name the chooser returned, which the file name field takes exactly as it is.
    QString m_chosenName;
    // The stamp lines whole, as the log takes them; a label may show one shortened.
    QString m_startLine;
    QString m_endLine;
    // How wide a stamp may be drawn: left of Save, or across the dialog.
    int m_stampRoom = 0;
};

namespace Unit2 {

/// The current dialog, which Exit reuses, or nullptr before the first one.
TfrmSaveOptions *frmSaveOptions();
/// A new dialog with the layout's contents over `application`'s main window, made current; the
/// previous one is released.
TfrmSaveOptions *createSaveOptions(Stopwatch &stopwatch, const ApplicationTitle &application);

/// The Save Log command: a new dialog with the default texts, showing the stopwatch's stamps.
void saveLog(Stopwatch &stopwatch, const ApplicationTitle &application);
/// The Exit command: asks whether to save a log first and on Yes shows the current dialog (a
/// new one only if there is none yet) with fresh stamps; then, on Yes or No, ends the program.
/// A question that goes away unanswered ends nothing.
void exitOfferingToSave(Stopwatch &stopwatch, const ApplicationTitle &application);

} // namespace Unit2
