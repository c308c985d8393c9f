// A save from its start to the user's look at its outcome: the windows kept from closing
// meanwhile, and the progress window once it takes long.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

class SaveProgress;

/// One save from its start to the user's look at its outcome. From the start, no window of the
/// program closes: a request to close one, from the window manager, another client, a key or the
/// program itself, is held and carried out afterwards, since a window gone in the middle of a
/// save would leave its outcome to nobody. The end of the session is no such request: it ends
/// the program as soon as the save has ended. Once the save has lasted three seconds, a
/// progress window shows over the dialog; a request to close that one has nothing to carry out.
class SaveInProgress final : public QObject
{
public:
    /// A save into `fileName` from `dialog`, over which the progress window shows.
    SaveInProgress(const QString &fileName, QWidget &dialog);
    ~SaveInProgress() override;
    Q_DISABLE_COPY_MOVE(SaveInProgress)

    /// Keeps `carryOut` for later, once for each `target`: what a request to close it does.
    void hold(QObject *target, std::function<void()> carryOut);

    /// The progress goes and requests come through again; the session's end, if it came, is
    /// carried out now.
    void saveEnded();

    /// Does what the requests that came during the save asked, in their order.
    void carryOutHeld();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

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
