#pragma once

class QKeyEvent;

namespace KeyPlace {

/// The key that a US layout puts where `event`'s key is on the keyboard, whatever layout the
/// user has: Qt::Key_A to Qt::Key_Z or Qt::Key_0 to Qt::Key_9, or 0 where a US layout has no
/// letter or digit there, or the event does not tell which key it came from.
int usKey(const QKeyEvent &event);

} // namespace KeyPlace
