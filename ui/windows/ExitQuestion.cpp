#include "ExitQuestion.h"

#include "SystemMessageBox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

const QString ExitQuestionCaption = QStringLiteral("Save Log");
const QString ExitQuestionText =
    QStringLiteral("Would you like to save a log file before you exit?");

/// The Exit question. Its two answers are Yes and No: Esc and the close box answer neither, so
/// they leave it up. (QMessageBox would take No for them.)
class ExitQuestion final : public QMessageBox
{
public:
    explicit ExitQuestion(QWidget *parent)
        : QMessageBox(QMessageBox::Question, ExitQuestionCaption, ExitQuestionText,
                      QMessageBox::Yes | QMessageBox::No, parent)
    {
        setDefaultButton(QMessageBox::Yes);
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
        // After the modality, whose setting takes the fixed frame away from a message box.
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

ExitAnswer askSaveBeforeExit(QWidget *over)
{
    if (SystemMessageBox::available()) {
        switch (SystemMessageBox::show(SystemMessageBox::Kind::Question, ExitQuestionCaption,
                                       ExitQuestionText, over)) {
        case SystemMessageBox::Answer::Yes:
            return ExitAnswer::Yes;
        case SystemMessageBox::Answer::No:
            return ExitAnswer::No;
        default:
            return ExitAnswer::None;
        }
    }
    ExitQuestion box(over);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ExitAnswer::Yes;
    case QMessageBox::No:
        return ExitAnswer::No;
    default:
        return ExitAnswer::None;
    }
}
