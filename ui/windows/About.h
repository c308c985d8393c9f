// The About box, AboutBox: the product, its version, the system's version and memory, the
// link to the product's web address.
#pragma once

#include "SystemInfo.h"

#include <QDialog>

#include <functional>
#include <vector>

class Bevel;
class GraphicControl;
class ControlSurface;
class TextLabel;
class QPushButton;
class QUrl;

/// The system as the About box describes it: name and version, then the build and service pack
/// in brackets. A system with a name of its own shows its build as reported; otherwise the
/// Windows 95 family shows the low 16 bits of the build, the NT family all of it, and a system
/// of neither family shows no build.
QString ShowOSVersion(const OsVersionInfo &version);

/// The physical memory in whole kilobytes, digits grouped in threes, then " KB"; less than a
/// kilobyte shows no digits at all.
QString memoryText(quint64 totalBytes, QChar thousandsSeparator);

/// What the About box asks of the system, each part replaceable so that tests can answer.
struct AboutServices
{
    std::function<OsVersionInfo()> osVersion;
    /// Read at every showing; may throw AppError.
    std::function<quint64()> physicalMemory;
    /// Asks the desktop to open a web address; whether it could is not reported.
    std::function<bool(const QUrl &)> openUrl;
    /// Groups the memory figure's digits: the regional settings' separator, which the main
    /// window keeps up to date.
    QChar thousandsSeparator = QLatin1Char(',');

    /// The running system: its version and memory queries, the shell's open and the given
    /// separator.
    static AboutServices fromSystem(QChar thousandsSeparator);
};

/// The About box: product name, version, notice, web link, the system and its memory.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(AboutServices services, QWidget *parent = nullptr);

    // Controls, named as in the window's layout.
    TextLabel *Notice = nullptr;
    Bevel *Bevel1 = nullptr;
    TextLabel *SKUName = nullptr;
    TextLabel *Version = nullptr;
    TextLabel *Label3 = nullptr;
    TextLabel *PhysMem = nullptr;
    TextLabel *OS = nullptr;
    TextLabel *Label1 = nullptr;
    QPushButton *OKButton = nullptr;

    /// The client area, which paints the labels and the rule.
    ControlSurface *surface() const { return m_surface; }

    // Handlers.
    void FormCreate();
    void FormMouseMove();
    void Label1Click();
    void Label1MouseMove();

    /// Describes the system in OS, then reads the memory into PhysMem.
    void ShowMemory();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    bool dialogKey(const QKeyEvent &event);
    /// Grows the box, and moves the rows, to hold every text as measured in the face it has.
    void holdTexts();

    AboutServices m_services;
    ControlSurface *m_surface = nullptr;
    struct Placed
    {
        GraphicControl *control;
        QRect bounds; // as the layout has it, the rows in order from the top
    };
    std::vector<Placed> m_inLayout;
    QRect m_okInLayout;
};

/// Shows a new About box over `owner` modally and destroys it when it closes.
void ShowAboutBox(QChar thousandsSeparator, QWidget *owner);
