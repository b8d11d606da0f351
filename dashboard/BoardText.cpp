#include "dashboard/BoardText.h"

namespace lumeto::dashboard {

QString dateText(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

DateDays toDateDays(const QDate& date) {
    return daysFromCivil(date.year(), date.month(), date.day());
}

} // namespace lumeto::dashboard
