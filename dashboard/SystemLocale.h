#pragma once

#include "platform/format/FormatSettings.h"

class QLocale;

namespace lumeto::dashboard {

// The regional settings of a Qt locale: the known settings of its name, with
// the locale's own separators and short date and time orders where they fit.
FormatSettings formatSettingsOf(const QLocale& locale);

// Makes the user's regional settings (QLocale::system()) the process-wide
// FormatSettings, unless LUMETO_LOCALE names others.
void applySystemLocale();

} // namespace lumeto::dashboard
