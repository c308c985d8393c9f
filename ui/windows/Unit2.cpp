// The Save Options dialog, frmSaveOptions: its layout, its handlers, Save Log and Exit.
#include "Unit2.h"

#include "Application.h"
#include "ApplicationTitle.h"
#include "CurrentFolder.h"
#include "ErrorBox.h"
#include "ExitQuestion.h"
#include "FileNameValidator.h"
#include "FixedFrame.h"
#include "Fonts.h"
#include "GroupFrameStyle.h"
#include "LineBreaks.h"
#include "LostWindow.h"
#include "OneLineValidator.h"
#include "ReadableNames.h"
#include "ReadingOrder.h"
#include "SaveGlyph.h"
#include "SaveInProgress.h"
#include "StampWidth.h"
#include "Stopwatch.h"
#include "TextAccessibility.h"
#include "TextFit.h"
#include "TimeLogWriter.h"
#include "UnavailableNotice.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace {

const QString OpenDialogTitle = QStringLiteral("Choose New TimeLog File");
const QString OpenDialogFilter = QStringLiteral("Regular ASCII TXT (*.txt)");

QPointer<TfrmSaveOptions> &current()
{
    static QPointer<TfrmSaveOptions> dialog;
    return dialog;
}

void setCaption(QGroupBox *group, const QString &text)
{
    group->setTitle(text);
}

void setCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize(); // a label takes its size from its text
}

template <typename Widget> void setCaption(Widget *widget, const QString &text)
{
    widget->setText(text);
}

/// One control of the layout, named and placed as the layout says.
template <typename Widget>
Widget *control(const char *name, QWidget *parent, const QRect &bounds, const char *text)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(bounds);
    setCaption(widget, QString::fromLatin1(text));
    return widget;
}

/// Where the chooser opens: the process's current folder, or the home folder when that is gone
/// or its path does not name it (a name that is not text in the locale's encoding). Never empty,
/// which would leave the file dialog in a folder of its own choosing.
QString browseFolder()
{
    const QString current = currentFolderPath();
    return current.isEmpty() ? QDir::homePath() : current;
}

} // namespace

TfrmSaveOptions::TfrmSaveOptions(Stopwatch &stopwatch, const ApplicationTitle &application,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | FixedFrame), m_stopwatch(&stopwatch), m_application(&application)
{
    setObjectName(QStringLiteral("frmSaveOptions"));
    setWindowTitle(QStringLiteral("Save Options"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(302, 183);
    setFont(textFont());

    createControls();
    // A window that is gone can be neither seen nor answered: its modal show ends with it, or
    // with the save that runs.
    LostWindow::watch(*this, [this] {
        guarded([this] {
            if (m_save)
                m_save->hold(this, [this] {
                    if (isVisible())
                        reject();
                });
            else
                reject();
        });
    });
}

void TfrmSaveOptions::createControls()
{
    installTextAccessibility();
    // clang-format off
    //                                   name              parent     left top width height  text
    lblStart       = control<QLabel>     ("lblStart",       this,      { 13, 151,   0,  0},   "lblStart");
    lblEnd         = control<QLabel>     ("lblEnd",         this,      { 13, 163,   0,  0},   "Label1");
    GroupBox1      = control<QGroupBox>  ("GroupBox1",      this,      {  8,   8, 281, 45},   "Log File Name:");
    txtfilename    = control<QLineEdit>  ("txtfilename",    GroupBox1, {  8,  16, 230, 21},   "mytimelog.txt");
    Button1        = control<QPushButton>("Button1",        GroupBox1, {248,  15,  27, 20},   "...");
    GroupBox2      = control<QGroupBox>  ("GroupBox2",      this,      {  8,  53, 281, 45},   "Project Name:");
    txtprojectname = control<QLineEdit>  ("txtprojectname", GroupBox2, {  8,  16, 265, 21},   "My Contract Project");
    GroupBox3      = control<QGroupBox>  ("GroupBox3",      this,      {  8,  98, 281, 45},   "Comment:");
    txtcomment     = control<QLineEdit>  ("txtcomment",     GroupBox3, {  8,  16, 265, 21},   "ei.: working on the weekend ...");
    BitBtn1        = control<QPushButton>("BitBtn1",        this,      {214, 152,  75, 25},   "Save");
    // clang-format on

    for (QGroupBox *group : {GroupBox1, GroupBox2, GroupBox3})
        group->setStyle(groupFrameStyle());

    // Labels and group frames take no focus; BitBtn1 is skipped while disabled.
    QWidget::setTabOrder(txtfilename, Button1);
    QWidget::setTabOrder(Button1, txtprojectname);
    QWidget::setTabOrder(txtprojectname, txtcomment);
    QWidget::setTabOrder(txtcomment, BitBtn1);

    txtfilename->setValidator(new FileNameValidator(m_chosenName, this));
    auto *oneLine = new OneLineValidator(this);
    txtprojectname->setValidator(oneLine);
    txtcomment->setValidator(oneLine);
    // What is pasted is taken whole: QLineEdit would cut it at 32,767 characters.
    for (QLineEdit *field : {txtfilename, txtprojectname, txtcomment})
        field->setMaxLength(std::numeric_limits<int>::max());
    // What the three dots stand for, to a screen reader.
    Button1->setAccessibleName(QStringLiteral("Browse"));

    BitBtn1->setIcon(saveGlyph());
    BitBtn1->setIconSize(QSize(18, 18));
    BitBtn1->setDefault(true);
    // The default name is only a suggestion: saving takes a change to it first.
    BitBtn1->setEnabled(false);
    new UnavailableNotice(BitBtn1, {txtfilename, txtprojectname, txtcomment},
                          QStringLiteral("Save is unavailable until a log file name is typed or "
                                         "chosen."),
                          this);
    holdTexts();
    placeStamps();

    // Connected after the initial texts, which must not count as changes.
    connect(txtfilename, &QLineEdit::textChanged, this,
            guardedSlot(this, &TfrmSaveOptions::txtfilenameChange));
    connect(Button1, &QPushButton::clicked, this,
            guardedSlot(this, &TfrmSaveOptions::Button1Click));
    connect(BitBtn1, &QPushButton::clicked, this,
            guardedSlot(this, &TfrmSaveOptions::BitBtn1Click));

    // Selected, so that the first key typed replaces the suggested name.
    txtfilename->setFocus();
    txtfilename->selectAll();
}

void TfrmSaveOptions::holdTexts()
{
    // The layout's rows were measured in a shorter face than Windows may give (its bitmap face,
    // a larger scale): each field takes the height its text needs, below its frame's caption,
    // each frame grows to hold its field, and what lies below moves down with it.
    int shift = 0;
    for (const auto &[group, field] :
         {std::pair{GroupBox1, txtfilename}, std::pair{GroupBox2, txtprojectname},
          std::pair{GroupBox3, txtcomment}}) {
        QRect frame = group->geometry().translated(0, shift);
        const int margin = frame.height() - field->geometry().bottom() - 1;
        QRect edit = field->geometry();
        edit.moveTop(qMax(edit.top(), group->fontMetrics().height() + 1));
        // The layout's 21 pixels hold a 13-pixel line, and as much around a taller one.
        edit.setHeight(qMax(edit.height(), field->fontMetrics().height() + 8));
        field->setGeometry(edit);
        const int height = qMax(frame.height(), edit.bottom() + 1 + margin);
        shift += height - frame.height();
        frame.setHeight(height);
        group->setGeometry(frame);
    }
    // The browse button stands beside the name, a pixel shorter, as the layout has it.
    Button1->setGeometry(Button1->x(), txtfilename->y() - 1, Button1->width(),
                         txtfilename->height() - 1);
    for (QWidget *below : std::initializer_list<QWidget *>{lblStart, lblEnd, BitBtn1})
        below->move(below->x(), below->y() + shift);
    const QRect save = BitBtn1->geometry();
    BitBtn1->resize(save.width(), qMax(save.height(), BitBtn1->fontMetrics().height() + 12));
    setFixedSize(width(), height() + shift + BitBtn1->height() - save.height());
}

void TfrmSaveOptions::createOpenDialog()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // Set first: it decides which dialog the other settings go to. The desktops' own open
    // dialogs refuse a name that does not exist yet, and a new log usually has one.
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    OpenDialog1->setProxyModel(new ReadableNamesOnly(OpenDialog1));
    OpenDialog1->setWindowTitle(OpenDialogTitle);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    // The entry reads as its name alone; it still matches *.txt.
    OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
    OpenDialog1->setNameFilter(OpenDialogFilter);
    OpenDialog1->selectNameFilter(OpenDialogFilter);
}

void TfrmSaveOptions::ShowSaveOptions(const QString &startText, const QString &endText)
{
    m_startLine = QStringLiteral("Started: ") + startText;
    m_endLine = QStringLiteral("Ended: ") + endText;
    showStamp(lblStart, m_startLine);
    showStamp(lblEnd, m_endLine);
    exec();
}

void TfrmSaveOptions::placeStamps()
{
    // Save stands in the stamps' row, as the layout has it, when every stamp the regional formats
    // can give fits left of it. Longer ones (Windows writes four-digit years) would run under it:
    // then Save goes below them, the dialog grows to hold it, and the stamps have the width of
    // the group frames above them. Decided once, from the formats, never from the stamps of the
    // moment: the dialog keeps its size across noon and when it is shown again.
    const QFontMetrics metrics = lblStart->fontMetrics();
    const ClockTexts &texts = m_stopwatch->clockTexts();
    const int widest = qMax(widestStampWidth(metrics, texts, QStringLiteral("Started: ")),
                            widestStampWidth(metrics, texts, QStringLiteral("Ended: ")));
    const QRect save = BitBtn1->geometry();
    const QSize laidOut = size();
    const int endTop = lblEnd->y();
    // The layout's margin below Save, above it too.
    const int margin = laidOut.height() - save.bottom() - 1;
    // Below the first stamp's letters, whose descenders may reach into the second's leading. A
    // face taller than the layout's puts the second stamp lower, and the dialog grows by as much.
    lblEnd->move(lblEnd->x(), qMax(endTop, lblStart->y() + metrics.ascent() + 1));

    const int beside = save.left() - lblStart->x();
    if (widest <= beside) {
        m_stampRoom = beside;
        setFixedSize(laidOut.width(), laidOut.height() + lblEnd->y() - endTop);
        return;
    }
    // A face wider than the layout's widens the dialog to hold the stamps whole, up to twice its
    // width; past that they end in an ellipsis.
    const int across = GroupBox1->geometry().right() - lblStart->x();
    const int wider = qBound(0, widest - across, laidOut.width());
    widen(wider);
    m_stampRoom = across + wider;
    BitBtn1->move(save.left() + wider, lblEnd->geometry().bottom() + 1 + margin);
    setFixedSize(laidOut.width() + wider, BitBtn1->geometry().bottom() + 1 + margin);
}

void TfrmSaveOptions::widen(int pixels)
{
    for (QWidget *wider : std::initializer_list<QWidget *>{GroupBox1, GroupBox2, GroupBox3,
                                                           txtfilename, txtprojectname, txtcomment})
        wider->resize(wider->width() + pixels, wider->height());
    Button1->move(Button1->x() + pixels, Button1->y());
}

void TfrmSaveOptions::showStamp(QLabel *label, const QString &line)
{
    // A line wider than its room ends in an ellipsis: one that the widened dialog cannot hold,
    // or one of formats changed since the dialog was made. The tooltip shows it whole.
    const QFontMetrics metrics = label->fontMetrics();
    const QString whole = shownLeftToRight(line);
    const QString shown = fittedAtWord(metrics, whole, m_stampRoom);
    setCaption(label, shown);
    // Its letters, not its advance, decide its width: no wider than its room, so that it never
    // reaches under Save.
    label->resize(qMin(m_stampRoom, qMax(label->width(), drawnWidth(metrics, shown))),
                  label->height());
    label->setToolTip(shown == whole ? QString() : whole);
    label->setAccessibleName(line);
}

// --- Handlers ---------------------------------------------------------------------------------

void TfrmSaveOptions::txtfilenameChange()
{
    // Blanks are a name too; the file system decides whether it is a good one.
    BitBtn1->setEnabled(!txtfilename->text().isEmpty());
}

void TfrmSaveOptions::Button1Click()
{
    if (m_save)
        return;
    // Made on the first browse: a file dialog is costly, and most logs are saved without one.
    if (!OpenDialog1)
        createOpenDialog();
    OpenDialog1->setDirectory(browseFolder());
    OpenDialog1->selectFile(QStringLiteral("000") + QString::number(m_stopwatch->savedLogCount()) +
                            QStringLiteral(".txt"));
    const QString chosen = OpenDialog1->exec() == QDialog::Accepted
                               ? OpenDialog1->selectedFiles().value(0)
                               : QString();
    if (!chosen.isEmpty()) {
        m_chosenName = QDir::toNativeSeparators(chosen);
        txtfilename->setText(m_chosenName);
    }
}

void TfrmSaveOptions::BitBtn1Click()
{
    // Save and Enter come here while a save runs too: one log, one count.
    if (m_save)
        return;
    TimeLogRecord record;
    record.fileName = txtfilename->text();
    // A line break inside a name that was not chosen came with a paste: two lines rather than
    // one name, and the name they make could be an unrelated file's.
    if (record.fileName != m_chosenName &&
        std::any_of(record.fileName.cbegin(), record.fileName.cend(), isLineBreak))
        throw cannotCreateFile(record.fileName);
    record.projectName = txtprojectname->text();
    record.startLine = m_startLine;
    record.endLine = m_endLine;
    record.applicationTitle = m_application->title();
    record.comment = txtcomment->text();

    // A FIFO, a device or a slow disk may take many seconds: the event loop runs meanwhile, so
    // the count goes on and the windows are drawn; the rest of the main window is blocked by the
    // dialog, as always, and what would start or close something waits for the save's end.
    SaveInProgress save(record.fileName, *this);
    const QScopedValueRollback<SaveInProgress *> saving(m_save, &save);
    std::exception_ptr failure;
    try {
        WriteTimeLog(record, runEventsWhileSaving);
    } catch (...) {
        failure = std::current_exception();
    }
    save.saveEnded();
    if (failure) {
        // Shown here, before the requests held meanwhile close what it is shown over. The
        // dialog stays as it is, for another try.
        guarded([&] { std::rethrow_exception(failure); });
    } else {
        m_stopwatch->CountSavedLog();
        accept();
    }
    save.carryOutHeld();
}

// --- Window -----------------------------------------------------------------------------------

void TfrmSaveOptions::keyPressEvent(QKeyEvent *event)
{
    // There is nothing to cancel: QDialog would take Esc as a Cancel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSaveOptions::showEvent(QShowEvent *event)
{
    // Centred on the screen the first time. The explicit move also stops QDialog from centring
    // it again at every show, so it comes back where the user left it.
    if (!m_placed) {
        m_placed = true;
        Application::centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

// --- Module -----------------------------------------------------------------------------------

namespace Unit2 {

TfrmSaveOptions *frmSaveOptions()
{
    return current();
}

TfrmSaveOptions *createSaveOptions(Stopwatch &stopwatch, const ApplicationTitle &application)
{
    // Later, not at once: something up the stack may still be using it.
    if (TfrmSaveOptions *previous = current())
        previous->deleteLater();
    current() = new TfrmSaveOptions(stopwatch, application, application.mainWindow());
    return current();
}

void saveLog(Stopwatch &stopwatch, const ApplicationTitle &application)
{
    createSaveOptions(stopwatch, application)
        ->ShowSaveOptions(stopwatch.startedAt(), stopwatch.stoppedAt());
}

void exitOfferingToSave(Stopwatch &stopwatch, const ApplicationTitle &application)
{
    const ExitAnswer answer = askSaveBeforeExit(application.mainWindow());
    // Only an answer leads on; without one the program goes on as if Exit had not been chosen.
    if (answer == ExitAnswer::None)
        return;
    if (answer == ExitAnswer::Yes) {
        TfrmSaveOptions *dialog =
            current() ? current().data() : createSaveOptions(stopwatch, application);
        dialog->ShowSaveOptions(stopwatch.startedAt(), stopwatch.stoppedAt());
    }
    Application::terminate();
}

} // namespace Unit2
