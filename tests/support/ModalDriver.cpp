/*
 * Answers modal windows from inside the event loop that shows them. The two answer functions hand
 * whenModal a callback that inspects the window and then closes it, which lets the blocked exec()
 * return.
 */
#include "ModalDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void closeModalWindows()
{
    // A closed window can leave the one below it modal; a window that refuses to close must not
    // keep us here: it is hidden, as a desktop forces a window away.
    for (int i = 0; i < 8; ++i) {
        // Closing one window can uncover another, so the active one is asked for afresh in each of
        // at most eight rounds.
        if (QWidget *window = QApplication::activeModalWidget(); window && !window->close())
            window->hide();
    }
}

int runUntilTheProgramEnds(int timeoutMs)
{
    bool hung = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    // Closing the windows may not end the loop, so exit() does. The flag tells a timeout, -1, from
    // a program that itself returned 1.
    QObject::connect(&fallback, &QTimer::timeout, &fallback, [&hung] {
        hung = true;
        closeModalWindows();
        QCoreApplication::exit(1);
    });
    fallback.start(timeoutMs);
    const int exitCode = QCoreApplication::exec();
    return hung ? -1 : exitCode;
}

std::shared_ptr<bool> answerMessageBox(QObject *context, MessageBoxSeen &seen,
                                       std::function<void(QMessageBox &)> reply, int timeoutMs)
{
    return whenModal<QMessageBox>(
        context,
        [&seen, reply](QMessageBox &box) {
            // Recorded before the reply, which may close the box.
            seen.caption = box.windowTitle();
            seen.text = box.text();
            seen.icon = box.icon();
            seen.buttons = box.standardButtons();
            seen.defaultButton = box.standardButton(box.defaultButton());
            seen.modality = box.windowModality();
            if (const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                seen.labelText = label->text();
                seen.labelFormat = label->textFormat();
            }
            reply(box);
        },
        timeoutMs);
}

std::function<void(QMessageBox &)> clicking(QMessageBox::StandardButton which)
{
    // The box must have this button: button() gives null for one it lacks.
    return [which](QMessageBox &box) { box.button(which)->click(); };
}

std::shared_ptr<bool> answerFileDialog(QObject *context, const QString &name,
                                       std::function<void(QFileDialog &)> look, int timeoutMs)
{
    return whenModal<QFileDialog>(
        context,
        [name, look](QFileDialog &files) {
            if (look)
                look(files);
            auto *field = files.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // A failed check only leaves this callback; whenModal then closes the dialog.
            QVERIFY2(field, "the file dialog has no file name field: not Qt's own dialog");
            if (name.isEmpty() || QTest::currentTestFailed()) {
                files.reject();
                return;
            }
            // As a user types the name, or clicks it in the list, and presses Open.
            field->setText(name);
            // accept() is protected in QFileDialog, so it is called by name as a slot.
            QMetaObject::invokeMethod(&files, "accept");
        },
        timeoutMs);
}
