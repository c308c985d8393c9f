// Qt keeps the user's settings in files under XDG_CONFIG_HOME, in both of its formats.
#include "QtSettings.h"

#include <QSettings>
#include <QString>

void keepNoQtSettings()
{
    // A folder that can never exist: reading finds no file, and writing fails before it
    // makes one (no folder, no lock file, no temporary file).
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
