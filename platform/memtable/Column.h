#pragma once

#include "platform/format/DisplayFormat.h"
#include "platform/format/FormatSettings.h"
#include "platform/memtable/FieldDef.h"
#include "platform/memtable/TextDictionary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumeto::memtable::detail {

// The cells of one field: one vector of values, one of null flags. Integer,
// date, time and text codes share the 32-bit vector.
struct Column {
    FieldDef def;
    DisplayFormat format;
    std::vector<std::int32_t> i32;
    std::vector<std::int64_t> i64; // DateTime
    std::vector<double> f64;       // Float
    std::vector<std::uint8_t> nulls;
    TextDictionary dict;

    explicit Column(FieldDef d) : def(std::move(d)), format(def.displayFormat) {}

    bool wide64() const { return def.type == FieldType::DateTime; }
    bool isFloat() const { return def.type == FieldType::Float; }
    bool isText() const { return isTextType(def.type); }

    void pushNull() {
        if (isFloat())
            f64.push_back(0);
        else if (wide64())
            i64.push_back(0);
        else
            i32.push_back(0);
        nulls.push_back(1);
    }
    void popBack() {
        if (isFloat())
            f64.pop_back();
        else if (wide64())
            i64.pop_back();
        else
            i32.pop_back();
        nulls.pop_back();
    }
    void reserve(std::size_t rows) {
        if (isFloat())
            f64.reserve(rows);
        else if (wide64())
            i64.reserve(rows);
        else
            i32.reserve(rows);
        nulls.reserve(rows);
    }
    void clear() {
        i32.clear();
        i64.clear();
        f64.clear();
        nulls.clear();
        dict.clear();
    }
    std::string_view text(std::uint32_t row) const {
        return dict.at(static_cast<std::uint32_t>(i32[row]));
    }

    // Plain text of a cell, empty for null.
    std::string asString(std::uint32_t row, const FormatSettings& fs) const;
    // As a grid shows it: the display format on floats.
    std::string displayText(std::uint32_t row, const FormatSettings& fs) const;
};

} // namespace lumeto::memtable::detail
