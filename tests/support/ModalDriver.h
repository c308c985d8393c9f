#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/// Closes the modal windows that are up, innermost first, so that the exec() below each returns;
/// one that refuses to close is hidden.
void closeModalWindows();

/// Runs the event loop until the program ends it and returns its exit code. A program that has
/// not ended within `timeoutMs` has its windows closed and gives -1.
int runUntilTheProgramEnds(int timeoutMs = 10000);

/// Calls `answer` with the next modal window of type W, from inside the exec() that runs it, so
/// the caller's exec() or show command blocks until the window closes. Polls, since the window
/// may come only after another one has closed; the poller lives no longer than `context`.
///
/// A test must not hang on a window left up: when a check inside `answer` fails, or no such
/// window comes within `timeoutMs`, every modal window still up is closed. The result tells
/// whether the window came.
template <typename W>
std::shared_ptr<bool> whenModal(QObject *context, std::function<void(W &)> answer,
                                int timeoutMs = 5000)
{
    auto came = std::make_shared<bool>(false);
    auto *poll = new QTimer(context);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!window && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (window) {
            *came = true;
            answer(*window);
        }
        if (!window || QTest::currentTestFailed())
            closeModalWindows();
    });
    poll->start(5);
    return came;
}

/// What a message box showed.
struct MessageBoxSeen
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::WindowModality modality = Qt::NonModal;
    QString labelText; // what the box's label was given, and how it reads it
    Qt::TextFormat labelFormat = Qt::AutoText;
};

/// Records the next message box into `seen`, then lets `reply` answer it. A box that has not
/// come within `timeoutMs` closes the modal windows, as whenModal does.
std::shared_ptr<bool> answerMessageBox(QObject *context, MessageBoxSeen &seen,
                                       std::function<void(QMessageBox &)> reply,
                                       int timeoutMs = 5000);

/// Answers the next file dialog as its user does: `look` sees it first, as it came up; then
/// `name` goes into its file name field and Open is pressed, or, with no name, the dialog is
/// cancelled. A dialog that has not come within `timeoutMs` closes the modal windows, as
/// whenModal does.
std::shared_ptr<bool> answerFileDialog(QObject *context, const QString &name,
                                       std::function<void(QFileDialog &)> look = {},
                                       int timeoutMs = 5000);

/// A reply that clicks one of the box's standard buttons.
std::function<void(QMessageBox &)> clicking(QMessageBox::StandardButton which);
