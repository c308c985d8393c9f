// The Save Options dialog, frmSaveOptions: its layout, its handlers, the save and the Exit
// question.
#include "Unit2.h"

#include "Application.h"
#include "ApplicationTitle.h"
#include "CurrentFolder.h"
#include "ErrorBox.h"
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
#include "StampWidth.h"
#include "Stopwatch.h"
#include "SystemMessageBox.h"
#include "TextAccessibility.h"
#include "TextFit.h"
#include "TimeLogWriter.h"
#include "UnavailableNotice.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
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

/// How long a save runs before the progress window shows. The writer gives up on a reader that
/// takes nothing for two seconds, and the error box follows at once: a window shown at two
/// seconds would flash for an instant before it. A second more, and it shows only for a save
/// that goes on: a slow reader, a sync that takes seconds.
constexpr int ProgressDelayMs = 3000;

/// The window over the dialog while a save that takes long goes on. The save cannot be stopped,
/// so it offers nothing to press, not even a close box, and Esc leaves it up.
class SaveProgress final : public QDialog
{
public:
    SaveProgress(const QString &fileName, QWidget *parent)
        : QDialog(parent, Qt::Dialog | FixedTitle)
    {
        setObjectName(QStringLiteral("saveProgress"));
        setWindowTitle(QStringLiteral("Saving Log"));
        setWindowModality(Qt::ApplicationModal);
        setFont(textFont());

        // The dialog's own width: a long name is cut in its middle, where its folders are, and
        // shown on one line.
        const int room = 260;
        auto *text = new QLabel(this);
        text->setObjectName(QStringLiteral("savingText"));
        text->setTextFormat(Qt::PlainText);
        QString name = fileName;
        std::replace_if(
            name.begin(), name.end(),
            [](QChar c) { return isLineBreak(c) || c.category() == QChar::Other_Control; }, u' ');
        const QString before = QStringLiteral("Saving ");
        const QString after = QString(QChar(0x2026));
        const QFontMetrics metrics = text->fontMetrics();
        const int nameRoom =
            room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        text->setText(before + metrics.elidedText(name, Qt::ElideMiddle, nameRoom) + after);
        text->setToolTip(fileName);

        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("savingBar"));
        bar->setRange(0, 0); // busy: how much the reader has yet to take is not known
        bar->setTextVisible(false);
        bar->setFixedWidth(room);
        bar->setAccessibleName(QStringLiteral("Saving"));

        auto *column = new QVBoxLayout(this);
        column->addWidget(text);
        column->addWidget(bar);
        column->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

enum class ExitAnswer
{
    Yes,
    No,
    None // the box went away unanswered: the desktop forced it
};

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

/// Where the chooser opens: the process's current folder, or the home folder when that is gone
/// or its path does not name it (a name that is not text in the locale's encoding). Never empty,
/// which would leave the file dialog in a folder of its own choosing.
QString browseFolder()
{
    const QString current = currentFolderPath();
    return current.isEmpty() ? QDir::homePath() : current;
}

} // namespace

/// One save from its start to the user's look at its outcome. From the start, no window of the
/// program closes: a request to close one, from the window manager, another client, a key or the
/// program itself, is held and carried out afterwards, since a window gone in the middle of a
/// save would leave its outcome to nobody. The end of the session is no such request: it ends
/// the program as soon as the save has ended. Once the save has lasted ProgressDelayMs, a
/// progress window shows over the dialog; a request to close that one has nothing to carry out.
class TfrmSaveOptions::SaveInProgress final : public QObject
{
public:
    SaveInProgress(const QString &fileName, TfrmSaveOptions &dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
        m_progressDue.setSingleShot(true);
        // Never early: a coarse timer may fire 5 % before its time.
        m_progressDue.setTimerType(Qt::PreciseTimer);
        m_progressDue.setInterval(ProgressDelayMs);
        connect(&m_progressDue, &QTimer::timeout, this, [this, fileName, &dialog] {
            guarded([&] {
                m_progress = std::make_unique<SaveProgress>(fileName, &dialog);
                m_progress->show();
            });
        });
        m_progressDue.start();
    }
    ~SaveInProgress() override { saveEnded(); }
    Q_DISABLE_COPY_MOVE(SaveInProgress)

    /// Keeps `carryOut` for later, once for each `target`: what a request to close it does.
    void hold(QObject *target, std::function<void()> carryOut)
    {
        for (const Held &held : std::as_const(m_held)) {
            if (held.target == target)
                return;
        }
        m_held.append({target, std::move(carryOut)});
    }

    /// The progress goes and requests come through again; the session's end, if it came, is
    /// carried out now.
    void saveEnded()
    {
        if (m_ended)
            return;
        m_ended = true;
        QCoreApplication::instance()->removeEventFilter(this);
        m_progressDue.stop();
        m_progress.reset();
        if (m_sessionEnded)
            QCoreApplication::exit(0);
    }

    /// Does what the requests that came during the save asked, in their order.
    void carryOutHeld()
    {
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held &request : held) {
            if (request.target)
                request.carryOut();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // What the session manager's end, and Qt's own quit, send: it would close every window
        // first, and a window that refuses would keep the program running.
        if (event->type() == QEvent::Quit) {
            m_sessionEnded = true;
            return true;
        }
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        if (m_progress && (watched == m_progress.get() || watched == m_progress->windowHandle()))
            return true;
        // The window manager's request comes to the native window, the program's own and Qt's
        // quit to the widget.
        if (auto *window = qobject_cast<QWindow *>(watched)) {
            hold(window, [window = QPointer<QWindow>(window)] {
                if (window && window->isVisible())
                    window->close();
            });
        } else if (watched->isWidgetType()) {
            hold(watched, [widget = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                if (widget && widget->isVisible())
                    widget->close();
            });
        }
        return true;
    }

private:
    struct Held
    {
        QPointer<QObject> target;
        std::function<void()> carryOut;
    };
    QList<Held> m_held;
    QTimer m_progressDue;
    std::unique_ptr<SaveProgress> m_progress;
    bool m_sessionEnded = false;
    bool m_ended = false;
};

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

    // A FIFO, a device or a slow disk may take many seconds: the writer runs the event loop
    // meanwhile, so the count goes on and the windows are drawn; the rest of the main window is
    // blocked by the dialog, as always.
    SaveInProgress save(record.fileName, *this);
    const QScopedValueRollback<SaveInProgress *> saving(m_save, &save);
    std::exception_ptr failure;
    try {
        WriteTimeLog(record);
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
