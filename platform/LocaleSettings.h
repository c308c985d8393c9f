#pragma once

#include "RegionalSettings.h"

#include <QString>

#include <functional>

/// Where the user's regional date, time and number settings come from on this system.
namespace LocaleSettings {

/// The user's current settings; each one that cannot be read keeps its fallback.
RegionalSettings read();

/// The locale categories the settings come from.
enum class Category
{
    Time,
    Numeric
};
/// The value of an environment variable; empty when it is unset.
using Variable = std::function<QString(const char *name)>;
/// Whether the C library has the named locale for the category.
using Installed = std::function<bool(Category category, const QString &name)>;

/// The settings the environment names, each category on its own as the C library takes it:
/// the dates and times from LC_TIME, the thousands separator from LC_NUMERIC. A category's
/// locale is the first of LC_ALL, its own variable and LANG that is set; when none is, or that
/// one is "C", "POSIX" or not installed, the category's settings keep their fallbacks.
RegionalSettings fromEnvironment(const Variable &variable, const Installed &installed);

} // namespace LocaleSettings
