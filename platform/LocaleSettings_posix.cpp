// The regional settings on POSIX systems: the locale the environment names.
#include "LocaleSettings.h"

#include <QLocale>

namespace LocaleSettings {

RegionalSettings read()
{
    return RegionalSettings::fromLocale(QLocale::system());
}

} // namespace LocaleSettings
