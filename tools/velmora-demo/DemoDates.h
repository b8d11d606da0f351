#pragma once

#include "platform/format/FormatSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumeto::demo {

// A route date "2019-3-15" (leading zeros allowed: "2019-03-05"); nullopt
// when it is not year-month-day of a real calendar day.
std::optional<DateDays> parseRouteDate(std::string_view text);

// The wire forms of the replies, whatever the server's locale.
std::string wireDate(DateDays days);                      // "15/03/2019"
std::string wireTime(int hour, int minute, int second);   // "06:05:09"
std::string wireDateTime(DateDays days, int secondOfDay); // "15/03/2019 14:02:33"

DateDays firstOfMonth(DateDays days);

} // namespace lumeto::demo
