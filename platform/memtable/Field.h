#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/memtable/FieldDef.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeto::memtable {

class MemTable;

// One field of a table, read and written on the table's current row. Owned by
// the table; the reference stays valid while the table's fields are defined.
// Reading with no current row (an empty view) gives null: zero and empty text.
class Field {
public:
    Field(MemTable& table, int index) : table_(&table), index_(index) {}

    const FieldDef& def() const;
    const std::string& name() const { return def().name; }
    FieldType type() const { return def().type; }
    int size() const { return def().size; }
    // The title: the display label, else the name.
    const std::string& displayLabel() const;
    int index() const { return index_; }

    bool isNull() const;
    // Plain text: numbers in the general form with the locale's decimal
    // separator, dates in the short date, times in the long time.
    std::string asString() const;
    // As the grid shows it: asString with the display format applied to floats.
    std::string displayText() const;
    // Numbers as stored; text is read with the locale (ConversionError when it
    // does not convert); calendar fields give their stored count.
    double asFloat() const;
    // Floats round half away from zero; text must be an integer.
    std::int32_t asInteger() const;
    DateDays asDate() const;
    TimeMs asTime() const;
    DateTimeMs asDateTime() const;

    // The text setter: converts with the table's FormatSettings. Empty text
    // makes a non-text field null. ConversionError when the text does not fit.
    void setAsString(std::string_view text);
    void setInteger(std::int32_t v);
    void setFloat(double v);
    void setText(std::string_view v);
    void setDate(DateDays v);
    void setTime(TimeMs v);
    void setDateTime(DateTimeMs v);
    void clear();

private:
    MemTable* table_;
    int index_;
};

} // namespace lumeto::memtable
