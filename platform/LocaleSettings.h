#pragma once

#include "RegionalSettings.h"

/// Where the user's regional date, time and number settings come from on this system.
namespace LocaleSettings {

/// The user's current settings; each one that cannot be read keeps its fallback.
RegionalSettings read();

} // namespace LocaleSettings
