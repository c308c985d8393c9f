// The About box, AboutBox: its layout, its handlers and the texts of the system it shows.
#include "About.h"

#include "Application.h"
#include "ControlSurface.h"
#include "ErrorBox.h"
#include "FixedFrame.h"
#include "Fonts.h"
#include "NamedColours.h"
#include "ProductInfo.h"
#include "ShellOpen.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

namespace {

using namespace NamedColour;

/// The maker's notice, fixed when the program is built.
const QString NoticeText = QStringLiteral("Copyright (C) Tolvanic. All rights reserved.");

QFont underlined(QFont font)
{
    font.setUnderline(true);
    return font;
}

/// How much wider a button of `size` must be to hold its caption whole inside its frame, where
/// the style draws the caption; 0 where it does.
int missingWidth(const QPushButton &button, const QSize &size)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = QRect(QPoint(), size);
    option.text = button.text();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QRect room =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    return qMax(0, button.fontMetrics().horizontalAdvance(option.text) - room.width());
}

struct LabelRow
{
    TextLabel *TAboutBox::*field; // nullptr: the etched rule
    const char *name;
    QRect bounds;
    QFont font;
    QColor color;
    Qt::Alignment alignment;
    QString text;
};

} // namespace

QString ShowOSVersion(const OsVersionInfo &version)
{
    QString name = version.name;
    quint32 build = version.build;
    if (name.isEmpty()) {
        switch (version.platformId) {
        case 1:
            name = QStringLiteral("Windows 95");
            // The family packs the version into the high word of its build number.
            build &= 0xFFFF;
            break;
        case 2:
            name = QStringLiteral("Windows NT");
            break;
        default:
            return QStringLiteral("Windows ") % QString::number(version.major) % QLatin1Char('.') %
                   QString::number(version.minor);
        }
    }
    QString text = name % QLatin1Char(' ') % QString::number(version.major) % QLatin1Char('.') %
                   QString::number(version.minor) % QStringLiteral(" (Build ") %
                   QString::number(build);
    if (!version.servicePack.isEmpty())
        text += QStringLiteral(": ") % version.servicePack;
    return text % QLatin1Char(')');
}

QString memoryText(quint64 totalBytes, QChar thousandsSeparator)
{
    // 64 bits: a 32-bit count would wrap at 4 GiB.
    const quint64 kilobytes = totalBytes / 1024;
    QString digits = kilobytes == 0 ? QString() : QString::number(kilobytes);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, thousandsSeparator);
    return digits % QStringLiteral(" KB");
}

AboutServices AboutServices::fromSystem(QChar thousandsSeparator)
{
    return {[] { return SystemInfo::osVersion(); }, &SystemInfo::totalPhysicalMemory,
            &ShellOpen::openAddress, thousandsSeparator};
}

TAboutBox::TAboutBox(AboutServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(Qt::Dialog | FixedFrame);
    setWindowTitle(QStringLiteral("About Tolvanic Stopwatch"));
    setWindowModality(Qt::ApplicationModal);
    setFont(sansSerifPointFont(8));
    setFixedSize(282, 206);

    createControls();

    guarded([this] { FormCreate(); });
}

void TAboutBox::createControls()
{
    m_surface = new ControlSurface(this);
    m_surface->setObjectName(QStringLiteral("ClientArea"));
    m_surface->setGeometry(rect());
    QPalette black = m_surface->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_surface->setPalette(black);
    m_surface->onMouseMove = [this] { FormMouseMove(); };

    const QFont text = textFont();
    // clang-format off
    const LabelRow labels[] = {
        // field              name       left top width height  font                 colour  alignment      text
        {&TAboutBox::Notice,  "Notice",  { 18,  52, 183, 13},   text,                White,  Qt::AlignLeft,  NoticeText},
        {nullptr,             "Bevel1",  { 18, 102, 251,  2},   {},                  {},     {},             {}},
        {&TAboutBox::SKUName, "SKUName", { 18,  17, 162, 20},   sansSerifFont(16, true), Yellow, Qt::AlignLeft,  QStringLiteral("Tolvanic Stopwatch")},
        {&TAboutBox::Version, "Version", { 18,  38,  53, 13},   text,                White,  Qt::AlignLeft,  QStringLiteral("Version 1.0")},
        {&TAboutBox::Label3,  "Label3",  { 18, 128, 145, 13},   text,                White,  Qt::AlignLeft,  QStringLiteral("Memory Available to Windows:")},
        {&TAboutBox::PhysMem, "PhysMem", {255, 128,   6, 13},   text,                White,  Qt::AlignRight, QStringLiteral("0")},
        {&TAboutBox::OS,      "OS",      { 18, 111,  15, 13},   text,                White,  Qt::AlignLeft,  QStringLiteral("OS")},
        {&TAboutBox::Label1,  "Label1",  { 18,  69, 137, 13},   underlined(text),    White,  Qt::AlignLeft,  ProductWebAddress()},
    };
    // clang-format on

    for (const LabelRow &row : labels) {
        const QString name = QString::fromLatin1(row.name);
        if (!row.field) {
            // The button face's own shadow and highlight, whatever the window's colour.
            Bevel1 = m_surface->add(std::make_unique<Bevel>(
                name, row.bounds, black.color(QPalette::Dark), black.color(QPalette::Light)));
            continue;
        }
        this->*row.field = m_surface->add(std::make_unique<TextLabel>(
            name, row.bounds, row.text, row.font, row.color, row.alignment));
    }
    // Painted, so screen readers learn of the texts from us; the rule stays hidden from them.
    for (TextLabel *label : {Notice, SKUName, Version, Label3, PhysMem, OS})
        label->setAccessible({QAccessible::StaticText, {}, {}, {}});
    Label1->setAccessible({QAccessible::Link, {}, {}, [this] { Label1Click(); }});
    for (GraphicControl *control : std::initializer_list<GraphicControl *>{
             SKUName, Version, Notice, Label1, Bevel1, OS, Label3, PhysMem})
        m_inLayout.push_back({control, control->bounds()});
    Label1->onClick = [this] { Label1Click(); };
    Label1->onMouseMove = [this] { Label1MouseMove(); };

    // On the box itself, over the black client area: it keeps the application's palette, so
    // its outline shows, and the style's cache of button faces serves every box. (A palette
    // made for each box would be a new one to the cache, which would keep a face per box.)
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(188, 167, 75, 25);
    OKButton->raise();
    OKButton->setDefault(true);
    OKButton->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::accept);
    OKButton->setFocus();
    m_okInLayout = OKButton->geometry();
    holdTexts();
}

void TAboutBox::holdTexts()
{
    // The layout's texts were measured in a narrower face than Windows may give (its bitmap
    // face, a larger scale): the box grows to the right and down to hold each text whole, the
    // figure keeping its place at the right edge and the rows their gaps. The system line is
    // cut only past one and a half times the layout's width, for a distribution's long name.
    const QSize layout(282, 206);
    constexpr int FigureGap = 8;
    const auto bounds = [this](const GraphicControl *control) {
        for (const Placed &placed : m_inLayout)
            if (placed.control == control)
                return placed.bounds;
        return QRect();
    };
    const int ruleRight = bounds(Bevel1).right();
    const int figureRight = bounds(PhysMem).right();
    int grow = 0;
    for (const TextLabel *label : {SKUName, Version, Notice, Label1})
        grow = qMax(grow, label->bounds().left() + label->bounds().width() - 1 - ruleRight);
    grow = qMax(grow, bounds(Label3).left() + Label3->bounds().width() + FigureGap +
                          PhysMem->bounds().width() - 1 - figureRight);
    const int osWidth = QFontMetrics(OS->font()).horizontalAdvance(OS->text());
    grow = qMax(grow, qMin(bounds(OS).left() + osWidth - 1 - ruleRight, layout.width() / 2));

    int shift = 0;
    int below = 0; // the bottom of the row above, past its last pixel
    int rowTop = -1;
    for (const Placed &placed : m_inLayout) {
        QRect at = placed.bounds;
        if (at.top() != rowTop) {
            rowTop = at.top();
            shift = qMax(shift, below - rowTop);
        }
        at.translate(0, shift);
        if (placed.control == Bevel1)
            at.setWidth(at.width() + grow);
        else
            at.setSize(placed.control->bounds().size());
        if (placed.control == PhysMem)
            at.moveRight(figureRight + grow);
        placed.control->setBounds(at);
        below = qMax(below, at.bottom() + 1);
    }
    OS->setMaximumWidth(Bevel1->bounds().right() + 1 - OS->bounds().left());

    QRect ok = m_okInLayout.translated(grow, qMax(shift, below - m_okInLayout.top()));
    ok.setHeight(qMax(ok.height(), OKButton->fontMetrics().height() + 12));
    // The layout's width, not the style's wider default; wider only for a face in which "OK"
    // would not fit.
    ok.setLeft(ok.left() - missingWidth(*OKButton, ok.size()));
    OKButton->setGeometry(ok);
    setFixedSize(layout.width() + grow, layout.height() + ok.bottom() - m_okInLayout.bottom());
    m_surface->setGeometry(rect());
}

// --- Handlers ---------------------------------------------------------------------------------

void TAboutBox::FormCreate()
{
    ShowMemory();
}

void TAboutBox::ShowMemory()
{
    OS->setText(ShowOSVersion(m_services.osVersion()));
    holdTexts();
    // The line may be shown shortened; a screen reader gets it whole.
    GraphicControl::Accessible described = OS->accessible();
    described.description = OS->text();
    OS->setAccessible(described);
    PhysMem->setText(memoryText(m_services.physicalMemory(), m_services.thousandsSeparator));
    holdTexts();
}

void TAboutBox::Label1Click()
{
    m_services.openUrl(QUrl(ProductWebAddress()));
}

void TAboutBox::Label1MouseMove()
{
    Label1->setColor(Aqua);
}

void TAboutBox::FormMouseMove()
{
    Label1->setColor(White);
}

// --- Window -----------------------------------------------------------------------------------

void TAboutBox::showEvent(QShowEvent *event)
{
    Application::centreOnScreen(*this);
    QDialog::showEvent(event);
}

bool TAboutBox::dialogKey(const QKeyEvent &event)
{
    const int key = event.key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return false;
    // Enter and Esc both press the one button, and only while no modifier is held.
    if (!(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        OKButton->click();
    return true;
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // Esc presses OK here, where QDialog would cancel.
    if (!dialogKey(*event))
        QDialog::keyPressEvent(event);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The focused button takes Enter with any modifiers held; the box's rule comes first.
    if (watched == OKButton && event->type() == QEvent::KeyPress &&
        dialogKey(*static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QChar thousandsSeparator, QWidget *owner)
{
    // A local box: it is destroyed when the modal loop returns, by an exception as well. A
    // child of its owner, so that Wayland keeps it over that window and centres it there.
    TAboutBox AboutBox(AboutServices::fromSystem(thousandsSeparator), owner);
    AboutBox.exec();
}
