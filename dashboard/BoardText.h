#pragma once

#include "platform/format/FormatSettings.h"

#include <QDate>
#include <QString>

namespace lumeto::dashboard {

// Year, month and day without leading zeros joined by "-": 2018-10-1. The
// balance route and the detail period carry dates in this form.
QString dateText(const QDate& date);

DateDays toDateDays(const QDate& date);

// A figure as the board shows it: "#,###,##0.00" under the given settings
// (1234567.891 gives 1.234.567,89 under pt_BR, -0.5 gives -0,50).
QString figureText(double value, const FormatSettings& fs = FormatSettings::current());

// "Calculado em: " followed by the record's date text, one blank and its time.
QString calculationStamp(const QString& data, const QString& hora);

} // namespace lumeto::dashboard
