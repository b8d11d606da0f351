/*
 * Gives access to one column at the table's current row. A field holds no cell value: it keeps its
 * table and column index, and looks the row up in the table's storage on each read. Reads go
 * straight to the storage, while writes go through the table's own setters.
 */
#include "platform/memtable/Field.h"

#include "platform/memtable/Storage.h"

namespace lumeto::memtable {

// Returns string literals, so the pointer stays valid for the whole run; "?" covers a value
// outside the enumerators.
const char* fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return "Integer";
    case FieldType::String:
        return "String";
    case FieldType::WideString:
        return "WideString";
    case FieldType::Date:
        return "Date";
    case FieldType::Time:
        return "Time";
    case FieldType::DateTime:
        return "DateTime";
    case FieldType::Float:
        return "Float";
    }
    return "?";
}

namespace {

// Reads of a field on the current row; null when there is none.
template <class T, class Read> T onRow(detail::Storage& s, int field, T none, Read read) {
    // A negative row means there is no current row, so it must be caught before the cast to
    // unsigned, which would turn -1 into 4294967295.
    const std::int64_t row = s.readRow();
    if (row < 0)
        return none;
    return read(static_cast<std::uint32_t>(row), field);
}

} // namespace

const FieldDef& Field::def() const {
    // The reference points into the storage's column, so it is good only while that column stays
    // in place.
    return table_->s_->cols[index_].def;
}

const std::string& Field::displayLabel() const {
    const FieldDef& d = def();
    // Falls back to the field name when no label was set; either way the result refers to the
    // column's definition, not to a copy.
    return d.displayLabel.empty() ? d.name : d.displayLabel;
}

bool Field::isNull() const {
    detail::Storage& s = *table_->s_;
    const std::int64_t row = s.readRow();
    // Without a current row the field counts as null, and the row test must come first so that
    // nulls is not indexed with a negative number.
    return row < 0 || s.cols[index_].nulls[row];
}

std::string Field::asString() const {
    detail::Storage& s = *table_->s_;
    return onRow(s, index_, std::string(),
                 [&s](std::uint32_t r, int f) { return s.asString(r, f); });
}

std::string Field::displayText() const {
    detail::Storage& s = *table_->s_;
    return onRow(s, index_, std::string(),
                 [&s](std::uint32_t r, int f) { return s.displayText(r, f); });
}

double Field::asFloat() const {
    detail::Storage& s = *table_->s_;
    // The fallback also fixes the result type T: with a plain 0 instead of 0.0, T would be int and
    // 2.5 would come back as 2.
    return onRow(s, index_, 0.0, [&s](std::uint32_t r, int f) { return s.asFloat(r, f); });
}

std::int32_t Field::asInteger() const {
    detail::Storage& s = *table_->s_;
    return onRow(s, index_, std::int32_t{0},
                 [&s](std::uint32_t r, int f) { return s.asInteger(r, f); });
}

DateDays Field::asDate() const {
    detail::Storage& s = *table_->s_;
    return onRow(s, index_, DateDays{0}, [&s](std::uint32_t r, int f) { return s.asDate(r, f); });
}

TimeMs Field::asTime() const {
    detail::Storage& s = *table_->s_;
    return onRow(s, index_, TimeMs{0}, [&s](std::uint32_t r, int f) { return s.asTime(r, f); });
}

DateTimeMs Field::asDateTime() const {
    detail::Storage& s = *table_->s_;
    return onRow(s, index_, DateTimeMs{0},
                 [&s](std::uint32_t r, int f) { return s.asDateTime(r, f); });
}

void Field::setAsString(std::string_view text) {
    table_->setAsString(index_, text);
}
void Field::setInteger(std::int32_t v) {
    table_->setInteger(index_, v);
}
void Field::setFloat(double v) {
    table_->setFloat(index_, v);
}
void Field::setText(std::string_view v) {
    table_->setText(index_, v);
}
void Field::setDate(DateDays v) {
    table_->setDate(index_, v);
}
void Field::setTime(TimeMs v) {
    table_->setTime(index_, v);
}
void Field::setDateTime(DateTimeMs v) {
    table_->setDateTime(index_, v);
}
void Field::clear() {
    // Uses the table's null setter rather than setAsString with empty text, so clearing takes the
    // same call for every field type.
    table_->setNull(index_);
}

} // namespace lumeto::memtable
