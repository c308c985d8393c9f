/*
 * Sends the event directly, so it is handled before returning.
 */
#include "SettingsChange.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void announceSettingsChange(QWidget &window)
{
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&window, &change);
}
