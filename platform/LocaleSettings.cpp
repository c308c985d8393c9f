#include "LocaleSettings.h"

#include <QLocale>

namespace LocaleSettings {

namespace {

QLocale categoryLocale(Category category, const Variable &variable, const Installed &installed)
{
    const char *own = category == Category::Time ? "LC_TIME" : "LC_NUMERIC";
    for (const char *name : {"LC_ALL", own, "LANG"}) {
        const QString value = variable(name);
        if (value.isEmpty())
            continue;
        // The first one set decides: the C library does not fall through to the next one
        // when it names a locale that is missing.
        return installed(category, value) ? QLocale(value) : QLocale::c();
    }
    return QLocale::c();
}

} // namespace

RegionalSettings fromEnvironment(const Variable &variable, const Installed &installed)
{
    return RegionalSettings::fromLocales(categoryLocale(Category::Time, variable, installed),
                                         categoryLocale(Category::Numeric, variable, installed));
}

} // namespace LocaleSettings
