#include "Unit2.h"

#include "Application.h"
#include "ErrorBox.h"
#include "FileDialogSeam.h"
#include "Fonts.h"
#include "LostWindow.h"
#include "Stopwatch.h"
#include "TimeLogWriter.h"
// The dialog reads the count and counts its logs on the one stopwatch, which the main window's
// module keeps: the two windows share it by design.
#include "Unit1.h"

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QValidator>
#include <QtWidgets/qdrawutil.h>

#include <algorithm>
#include <limits>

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

/// Whether a character ends a line for some reader of a text.
bool isLineBreak(QChar c)
{
    static const QString breaks = QStringLiteral("\r\n\v\f\u0085\u2028\u2029");
    return breaks.contains(c);
}

/// Keeps a text of the log on its one line: every control character but the tab, and every
/// line or paragraph separator, becomes a blank, a run of them such as CR LF one blank, so that
/// no reader of the log sees more than its eleven lines and nothing of a paste is lost.
class LogLineValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        static const QRegularExpression controls(
            QStringLiteral("[\\x{0}-\\x{8}\\x{a}-\\x{1f}\\x{7f}-\\x{9f}\\x{2028}\\x{2029}]+"));
        if (input.contains(controls)) {
            const qsizetype before =
                QString(input.left(pos)).replace(controls, QStringLiteral(" ")).size();
            input.replace(controls, QStringLiteral(" "));
            pos = int(qMin(before, input.size()));
        }
        return Acceptable;
    }
};

/// Takes a file name as it is given, but for the line break that ends a name copied from a
/// terminal: breaks right before the caret go, since typing puts in none and a paste or a drop
/// leaves the caret right after what it put in. The name the chooser returned stays whole.
class FileNameValidator : public QValidator
{
public:
    FileNameValidator(const QString &chosen, QObject *parent) : QValidator(parent), m_chosen(chosen)
    {}

    State validate(QString &input, int &pos) const override
    {
        if (input == m_chosen)
            return Acceptable;
        qsizetype start = pos;
        while (start > 0 && isLineBreak(input.at(start - 1)))
            --start;
        input.remove(start, pos - start);
        pos = int(start);
        return Acceptable;
    }

private:
    const QString &m_chosen;
};

/// A glyph is drawn on a background colour, the colour of its bottom-left pixel, which the
/// button shows through.
QPixmap loadGlyph(const QString &path)
{
    QPixmap glyph(path);
    if (glyph.isNull())
        return glyph;
    const QColor background = glyph.toImage().pixelColor(0, glyph.height() - 1);
    // MaskInColor: the pixels of that colour become the transparent ones.
    glyph.setMask(glyph.createMaskFromColor(background, Qt::MaskInColor));
    return glyph;
}

/// One glyph for every dialog: the style caches what it draws of an icon under the icon's
/// identity, so a glyph loaded per dialog would be drawn and kept anew each time.
const QIcon &saveGlyph()
{
    // Never destroyed: pixmaps must not outlive the application object.
    static const QIcon *const glyph = [] {
        auto *icon = new QIcon;
        icon->addPixmap(loadGlyph(QStringLiteral(":/glyphs/save-glyph.xpm")), QIcon::Normal);
        icon->addPixmap(loadGlyph(QStringLiteral(":/glyphs/save-glyph-disabled.xpm")),
                        QIcon::Disabled);
        return icon;
    }();
    return *glyph;
}

/// True on Yes.
bool askSaveBeforeExit()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save Log"),
                    QStringLiteral("Would you like to save a log file before you exit?"),
                    QMessageBox::Yes | QMessageBox::No, Application::mainWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

/// Where the chooser opens: the process's current folder, or the home folder when that is gone
/// or its path does not name it (a name that is not text in the locale's encoding). Never empty,
/// which would leave the file dialog in a folder of its own choosing.
QString browseFolder()
{
    const QString current = QDir::currentPath();
    if (!current.isEmpty() && QFileInfo(current).isDir())
        return current;
    return QDir::homePath();
}

/// Group frames as the layout was drawn for: the caption sits on the frame's top line, which runs
/// through the caption's middle, so the children at top 16 stand inside the frame. (Fusion puts
/// the caption above the frame, whose top line then crosses the edits.)
class GroupFrameStyle final : public QProxyStyle
{
public:
    GroupFrameStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !group)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QFontMetrics &metrics = group->fontMetrics;
        const QRect frame = group->rect.adjusted(0, metrics.height() / 2, 0, 0);
        switch (part) {
        case SC_GroupBoxLabel:
            return {CaptionLeft, 0, metrics.horizontalAdvance(group->text) + 2 * CaptionGap,
                    metrics.height()};
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents:
            return frame.adjusted(2, 2, -2, -2);
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !group) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->save();
        // An etched rule, a shadow line inside a highlight line, broken where the caption is.
        painter->setClipRegion(QRegion(group->rect) - label);
        qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget),
                       group->palette, true, 1, 0);
        painter->restore();
        drawItemText(painter, label.adjusted(CaptionGap, 0, -CaptionGap, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, group->palette,
                     group->state & State_Enabled, group->text, QPalette::WindowText);
    }

private:
    static constexpr int CaptionLeft = 6;
    static constexpr int CaptionGap = 2;
};

/// One style for every group of every dialog; the application deletes it.
QStyle *groupFrameStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new GroupFrameStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TfrmSaveOptions::TfrmSaveOptions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSaveOptions"));
    setWindowTitle(QStringLiteral("Save Options"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(302, 183);
    setFont(sansSerifFont(11));

    createControls();
    LostWindow::endWhenDestroyed(*this);
}

void TfrmSaveOptions::createControls()
{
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
    auto *logLine = new LogLineValidator(this);
    txtprojectname->setValidator(logLine);
    txtcomment->setValidator(logLine);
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

void TfrmSaveOptions::createOpenDialog()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // Set first: it decides which dialog the other settings go to. The desktops' own open
    // dialogs refuse a name that does not exist yet, and a new log usually has one.
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setOption(QFileDialog::DontConfirmOverwrite);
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

void TfrmSaveOptions::showStamp(QLabel *label, const QString &line)
{
    // Save stands in the stamps' row: a line that would run under it ends in an ellipsis
    // instead, which only a locale with long time texts needs. The tooltip shows it whole.
    const int room = BitBtn1->x() - label->x() - 1;
    const QString shown = elidedAtWord(label->fontMetrics(), line, room);
    setCaption(label, shown);
    label->setToolTip(shown == line ? QString() : line);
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
    // Made on the first browse: a file dialog is costly, and most logs are saved without one.
    if (!OpenDialog1)
        createOpenDialog();
    OpenDialog1->setDirectory(browseFolder());
    OpenDialog1->selectFile(QStringLiteral("000") +
                            QString::number(Unit1::stopwatch().savedLogCount()) +
                            QStringLiteral(".txt"));
    const QString chosen = fileDialogRunner()(*OpenDialog1);
    if (!chosen.isEmpty()) {
        m_chosenName = QDir::toNativeSeparators(chosen);
        txtfilename->setText(m_chosenName);
    }
}

void TfrmSaveOptions::BitBtn1Click()
{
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
    record.title = Application::title();
    record.comment = txtcomment->text();
    // On failure the guard shows the error and the dialog stays as it is, for another try.
    WriteTimeLog(record);
    Unit1::stopwatch().CountSavedLog();
    accept();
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

TfrmSaveOptions *createSaveOptions()
{
    // Later, not at once: something up the stack may still be using it.
    if (TfrmSaveOptions *previous = current())
        previous->deleteLater();
    current() = new TfrmSaveOptions(Application::mainWindow());
    return current();
}

void saveLog(const Stopwatch &stopwatch)
{
    createSaveOptions()->ShowSaveOptions(stopwatch.startedAt(), stopwatch.stoppedAt());
}

void exitOfferingToSave(const Stopwatch &stopwatch)
{
    if (askSaveBeforeExit()) {
        TfrmSaveOptions *dialog = current() ? current().data() : createSaveOptions();
        dialog->ShowSaveOptions(stopwatch.startedAt(), stopwatch.stoppedAt());
    }
    Application::terminate();
}

} // namespace Unit2
