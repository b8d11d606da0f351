#pragma once

#include "platform/format/FormatSettings.h"

#include <QDate>
#include <QString>

namespace lumeto::dashboard {

// Year, month and day without leading zeros joined by "-": 2018-10-1. The
// balance route and the detail period carry dates in this form.
QString dateText(const QDate& date);

DateDays toDateDays(const QDate& date);

} // namespace lumeto::dashboard
