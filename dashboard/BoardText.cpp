#include "dashboard/BoardText.h"

#include "platform/format/DisplayFormat.h"

namespace lumeto::dashboard {

QString dateText(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

DateDays toDateDays(const QDate& date) {
    return daysFromCivil(date.year(), date.month(), date.day());
}

QString figureText(double value, const FormatSettings& fs) {
    static const DisplayFormat kFigure("#,###,##0.00");
    return QString::fromStdString(kFigure.format(value, fs));
}

QString calculationStamp(const QString& data, const QString& hora) {
    return QStringLiteral("Calculado em: ") + data + QLatin1Char(' ') + hora;
}

} // namespace lumeto::dashboard
