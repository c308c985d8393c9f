// Qt keeps the user's settings in the registry under HKEY_CURRENT_USER, where no other place
// can be given; the files of the INI format are kept from the user's folders here.
#include "QtSettings.h"

#include <QSettings>
#include <QString>

void keepNoQtSettings()
{
    // The NUL device is no folder: nothing can be made under it.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NUL"));
}
