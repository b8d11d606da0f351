/*
 * Turns one cell into text, picking the value vector by the field's type and leaving the locale's
 * forms to FormatSettings.
 */
#include "platform/memtable/Column.h"

namespace lumeto::memtable::detail {

std::string Column::asString(std::uint32_t row, const FormatSettings& fs) const {
    // Checked first because a null cell still holds a placeholder 0, which would otherwise read as
    // a number, a date or a text code.
    if (nulls[row])
        return {};
    switch (def.type) {
    case FieldType::Integer:
        return std::to_string(i32[row]);
    case FieldType::String:
    case FieldType::WideString:
        return std::string(text(row));
    case FieldType::Date:
        return fs.formatDate(i32[row]);
    case FieldType::Time:
        return fs.formatTime(i32[row]);
    case FieldType::DateTime:
        return fs.formatDateTime(i64[row]);
    case FieldType::Float:
        return fs.formatNumber(f64[row]);
    }
    return {};
}

std::string Column::displayText(std::uint32_t row, const FormatSettings& fs) const {
    // Nulls, other types and floats without a display format fall back to the plain text.
    if (def.type == FieldType::Float && !format.empty() && !nulls[row])
        return format.format(f64[row], fs);
    return asString(row, fs);
}

} // namespace lumeto::memtable::detail
