/*
 * Turns one JSON value into a cell, choosing by the kind of the value first and by the field's
 * type second. Numbers and booleans that fit a number field are stored directly; the remaining
 * scalars go as text through the table's parseCell. Arrays and objects leave the switch and reach
 * the throw at the end.
 */
#include "velmora/Velmora.FieldValue.h"

#include <cmath>
#include <cstdint>

namespace velmora {

using lumeto::json::Kind;
using lumeto::json::Scalar;
using lumeto::memtable::CellValue;
using lumeto::memtable::FieldType;

namespace {

// The conversion's type name in failure messages, as the value reads name it.
const char* typeName(FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return "Integer";
    case FieldType::Float:
        return "Double";
    default:
        return "string";
    }
}

} // namespace

CellValue fieldValue(const lumeto::memtable::MemTable& table, int field, const Scalar& value,
                     std::string& scratch) {
    const FieldType type = table.fieldDef(field).type;
    const bool text = lumeto::memtable::isTextType(type);
    CellValue cell;
    switch (value.kind) {
    case Kind::String:
        return table.parseCell(field, value.text);
    case Kind::Null:
        if (text)
            cell.null = false;
        return cell;
    case Kind::Boolean:
        if (type == FieldType::Integer || type == FieldType::Float) {
            cell.null = false;
            // Both members are set, so one branch serves integer and float fields.
            cell.i32 = value.boolean ? 1 : 0;
            cell.f64 = cell.i32;
            return cell;
        }
        return table.parseCell(field, value.boolean ? "true" : "false");
    case Kind::Number:
        if (type == FieldType::Float) {
            cell.null = false;
            cell.f64 = value.asDouble();
            return cell;
        }
        if (type == FieldType::Integer) {
            const double d = value.asDouble();
            // The range is tested before the cast: 2147483648 is not narrowed but falls through to
            // the text path.
            if (value.number == Scalar::Number::Integer && value.integer >= INT32_MIN &&
                value.integer <= INT32_MAX) {
                cell.null = false;
                cell.i32 = static_cast<std::int32_t>(value.integer);
                return cell;
            }
            // A float must be whole: 3.0 is stored as 3, while 3.5 differs from its truncated 3
            // and goes on as text. The range test comes first because casting an out-of-range
            // double is undefined.
            if (value.number == Scalar::Number::Float && d >= INT32_MIN && d <= INT32_MAX &&
                d == std::trunc(d)) {
                cell.null = false;
                cell.i32 = static_cast<std::int32_t>(d);
                return cell;
            }
        }
        // A local string would be destroyed on return while the cell may still point into it.
        scratch = lumeto::json::numberText(value);
        return table.parseCell(field, scratch);
    case Kind::Array:
    case Kind::Object:
        break;
    }
    throw lumeto::json::unsupportedConversion(lumeto::json::kindName(value.kind), typeName(type));
}

} // namespace velmora
