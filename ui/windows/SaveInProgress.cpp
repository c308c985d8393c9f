#include "SaveInProgress.h"

#include "ErrorBox.h"
#include "FixedFrame.h"
#include "Fonts.h"
#include "LineBreaks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

/// How long a save runs before the progress window shows. The writer gives up on a reader that
/// takes nothing for two seconds, and the error box follows at once: a window shown at two
/// seconds would flash for an instant before it. A second more, and it shows only for a save
/// that goes on: a slow reader, a sync that takes seconds.
constexpr int ProgressDelayMs = 3000;

} // namespace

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

SaveInProgress::SaveInProgress(const QString &fileName, QWidget &dialog)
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

SaveInProgress::~SaveInProgress()
{
    saveEnded();
}

void SaveInProgress::hold(QObject *target, std::function<void()> carryOut)
{
    for (const Held &held : std::as_const(m_held)) {
        if (held.target == target)
            return;
    }
    m_held.append({target, std::move(carryOut)});
}

void SaveInProgress::saveEnded()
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

void SaveInProgress::carryOutHeld()
{
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &request : held) {
        if (request.target)
            request.carryOut();
    }
}

bool SaveInProgress::eventFilter(QObject *watched, QEvent *event)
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
