#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

/// How long a save runs before its progress window shows.
constexpr qint64 ProgressDelayMs = 3000;

/// The progress window of the save that is running, if it shows.
inline QWidget *progressOver(const QWidget *dialog)
{
    auto *progress = dialog->findChild<QWidget *>(QStringLiteral("saveProgress"));
    return progress && progress->isVisible() ? progress : nullptr;
}

/// How often the save's progress window showed, and when it first showed and went, in
/// milliseconds on `clock`; -1 for never.
class ProgressWatch final : public QObject
{
public:
    explicit ProgressWatch(const QElapsedTimer &clock) : m_clock(clock)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ProgressWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    qint64 shown = -1;
    qint64 gone = -1;
    int shows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched->objectName() != QLatin1String("saveProgress"))
            return false;
        if (event->type() == QEvent::Show) {
            ++shows;
            if (shown < 0)
                shown = m_clock.elapsed();
        } else if (event->type() == QEvent::Hide) {
            gone = m_clock.elapsed();
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

/// Counts the paint events that reach a widget.
class PaintCount final : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};
