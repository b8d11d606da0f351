/*
 * Turns a QDate into a day count through its civil year, month and day, then into route text.
 */
#include "dashboard/BoardText.h"

#include "platform/ui/QtText.h"
#include "resources/DrillDown.h"

namespace lumeto::dashboard {

QString dateText(const QDate& date) {
    return ui::qs(resources::serviceDate(toDateDays(date)));
}

DateDays toDateDays(const QDate& date) {
    return daysFromCivil(date.year(), date.month(), date.day());
}

} // namespace lumeto::dashboard
