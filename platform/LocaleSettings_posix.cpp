// The regional settings on POSIX systems: the locale each category names in the environment.
#include "LocaleSettings.h"

#include <QtGlobal>

#include <locale.h>

namespace LocaleSettings {

RegionalSettings read()
{
    const auto variable = [](const char *name) { return qEnvironmentVariable(name); };
    // Installed as the C library sees it: it can load the locale for that category.
    const auto installed = [](Category category, const QString &name) {
        const int mask = category == Category::Time ? LC_TIME_MASK : LC_NUMERIC_MASK;
        const locale_t loaded = newlocale(mask, name.toLocal8Bit().constData(), locale_t(nullptr));
        if (loaded == locale_t(nullptr))
            return false;
        freelocale(loaded);
        return true;
    };
    return fromEnvironment(variable, installed);
}

} // namespace LocaleSettings
