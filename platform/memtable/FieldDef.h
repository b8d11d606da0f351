#pragma once

#include <string>

namespace lumeto::memtable {

enum class FieldType {
    Integer,    // 32-bit signed
    String,     // text of at most size characters
    WideString, // text of at most size characters, any script
    Date,       // lumeto::DateDays
    Time,       // lumeto::TimeMs, time of day only
    DateTime,   // lumeto::DateTimeMs
    Float,      // 64-bit floating point
};

// A field as it is declared before the table opens.
struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;              // characters for String/WideString; 0 means unbounded
    std::string displayLabel;  // grid title; empty means the name
    std::string displayFormat; // Float only, e.g. "#,###,##0.00"; empty for the general form
};

// The name the field has in messages, e.g. "Float".
const char* fieldTypeName(FieldType type);

inline bool isTextType(FieldType t) {
    return t == FieldType::String || t == FieldType::WideString;
}
inline bool isNumericType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Float;
}
inline bool isCalendarType(FieldType t) {
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

} // namespace lumeto::memtable
