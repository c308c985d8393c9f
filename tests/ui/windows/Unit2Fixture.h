// What the Save Options tests share: the dialog's default texts, the keys and the focus, the
// error box's fit on the screen, and a fixture that gives each test a stopwatch, an application
// title, a folder of its own as the current one, and a watchdog for modal windows left up.
#pragma once

#include "ApplicationTitle.h"
#include "ModalDriver.h"
#include "Unit2.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class FormatsStopwatch;
class QFont;
class QLineEdit;
class QWidget;
struct RegionalSettings;

inline const QString StartStamp = QStringLiteral("Date: 12/21/99 Time: 9:00:00 AM");
inline const QString EndStamp = QStringLiteral("Date: 12/21/99 Time: 10:30:15 AM");
inline const QString DefaultName = QStringLiteral("mytimelog.txt");
inline const QString DefaultProject = QStringLiteral("My Contract Project");
inline const QString DefaultComment = QStringLiteral("ei.: working on the weekend ...");

/// Where the layout puts Save's left edge.
constexpr int SaveLeft = 214;

bool onWindows();
QWidget *focused();
QStringList names(const char *spaced);
QString focusedName();
/// Types `text` as a keyboard would. QTest::keyClicks takes Latin-1 and asserts past ASCII; a
/// typed path holds whatever letters the test folder's does.
void type(const QString &text);
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// Where an error box stood and what its text needed, read while the box is up.
struct BoxFit
{
    QRect frame, available, ok, label, needed;

    void read(QMessageBox &box);
};

/// The box whole on the screen, its OK button too, and its text inside its label.
void verifyOnTheScreen(const BoxFit &fit);

/// Pastes `name` into the dialog's file name, the dialog first moved into the work area's
/// bottom right corner when `cornered`.
void pasteName(TfrmSaveOptions *dialog, const QString &name, bool cornered);
/// Tabs forward until `target` has the focus, at most once round the dialog.
bool tabTo(QWidget *target);
bool wholeTextSelected(const QLineEdit *field);
/// QTest::qWaitForWindowActive also counts a window as active while its parent is, which holds
/// for the dialog the moment it is shown over the main window, before it has the focus.
bool becomesActive(QWidget *window);

/// Where the stamps stand: beside Save, as the layout has it, or below it.
enum class StampRoom
{
    Beside,
    Below
};
Q_DECLARE_METATYPE(StampRoom)

/// A stamp made on 22 December 2026 at `time` with the settings of `locale`.
QString stampIn(const QString &locale, QTime time);
/// How far the letters of `text` drawn in `font` reach right of where the line starts: read
/// from the pixels, not from the font's measures.
int inkEnd(const QFont &font, const QString &text);

class Unit2Fixture : public QObject
{
    Q_OBJECT

public:
    Unit2Fixture();
    ~Unit2Fixture() override;

protected:
    std::optional<ApplicationTitle> application;
    std::unique_ptr<QTemporaryDir> folder;
    QString previousCurrent;
    std::unique_ptr<QObject> pending; // owns the pollers of the running test
    QTimer watchdog;
    bool stranded = false;
    std::unique_ptr<FormatsStopwatch> formats; // of the dialog made by dialogFor()

    QString inFolder(const QString &name) const;
    QStringList filesInFolder() const;

    /// A new current dialog laid out for the stamps of `settings`.
    TfrmSaveOptions *dialogFor(const RegionalSettings &settings);

    /// Shows the dialog with the stamps and, inside its exec(), calls `interact` once the dialog
    /// is the active window. Whatever is still up afterwards is closed, so that a failed check
    /// cannot leave the test waiting. False if the dialog never became active.
    bool runModal(TfrmSaveOptions *dialog, const std::function<void()> &interact,
                  const QString &start = StartStamp, const QString &end = EndStamp);

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
};
