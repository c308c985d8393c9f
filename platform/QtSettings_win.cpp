// Qt keeps the user's settings in the registry under HKEY_CURRENT_USER, where no other place
// can be given. The file chooser's history takes the default format (our Qt carries that
// change: Qt's own takes the registry whatever the default), which is made the INI format
// here, and the INI format's files are kept from the user's folders.
#include "QtSettings.h"

#include <QSettings>
#include <QString>

void keepNoQtSettings()
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // The NUL device is no folder: nothing can be made under it.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NUL"));
}
