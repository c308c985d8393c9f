#pragma once

#include <QString>

#include <exception>

/// The message as the error box shows it: a "." is appended when the message is not empty and
/// its last character sorts after ".".
QString withFullStop(const QString &message);

/// The application's error box: a critical message, a single OK button, application-modal,
/// captioned with the application title as it reads now, kept on the screen and widened where
/// a long message would make it taller than the screen; where the system has a message box of
/// its own (Windows), that box. Returns when the user closes it.
void showErrorBox(const QString &message);

/// Shows the message of an exception that our code raised.
void showException(const std::exception &error);

/// Runs `handler` and shows whatever it throws in the error box: Qt's event loop cannot carry
/// an exception. Every handler of ours that Qt calls is run through it.
template <typename Handler> void guarded(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
}

/// A slot for connect() that calls `method` of `object` inside the guard.
template <typename Object, typename... Args>
auto guardedSlot(Object *object, void (Object::*method)(Args...))
{
    return [object, method](Args... args) { guarded([&] { (object->*method)(args...); }); };
}
