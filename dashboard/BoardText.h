#pragma once

#include "platform/format/FormatSettings.h"

#include <QDate>
#include <QString>

namespace lumeto::dashboard {

// The date as the service's routes carry it (resources::serviceDate): 2018-10-1.
QString dateText(const QDate& date);

DateDays toDateDays(const QDate& date);

} // namespace lumeto::dashboard
