/*
 * Translates the description of a detail kind into what the table and the total label need.
 * kindFields makes the table's fields from the kind's columns, totalValue turns one JSON value
 * into a number to be summed, and kindTotalText words the finished sums. The summing itself is
 * left to the caller, and nothing is kept between calls.
 */
#include "detail/KindLoader.h"

#include "platform/format/DisplayFormat.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"

namespace lumeto::detail {

using resources::ColumnType;
using resources::DetailKind;
using resources::TotalRule;

namespace {

memtable::FieldType fieldType(ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        return memtable::FieldType::Integer;
    case ColumnType::Text:
        return memtable::FieldType::String;
    case ColumnType::Date:
        return memtable::FieldType::Date;
    case ColumnType::DateTime:
        return memtable::FieldType::DateTime;
    case ColumnType::Decimal:
        return memtable::FieldType::Float;
    }
    // The switch has no default; a value that matches none of its cases becomes a wide string
    // field.
    return memtable::FieldType::WideString;
}

} // namespace

std::vector<memtable::FieldDef> kindFields(const DetailKind& kind) {
    std::vector<memtable::FieldDef> fields;
    fields.reserve(kind.columns.size());
    for (const auto& c : kind.columns) {
        memtable::FieldDef def;
        def.name = std::string(c.name);
        def.type = fieldType(c.type);
        def.size = c.size;
        // A label is set only where the title differs from the field name.
        if (c.title != c.name)
            def.displayLabel = std::string(c.title);
        def.displayFormat = std::string(c.displayFormat);
        fields.push_back(std::move(def));
    }
    return fields;
}

// True counts as 1 and false as 0. Kinds without a case of their own, null among them, throw
// instead of counting as zero, and so does text that parseFloat cannot read.
double totalValue(const json::Scalar& v, const FormatSettings& fs) {
    switch (v.kind) {
    case json::Kind::String:
        if (auto d = fs.parseFloat(v.text))
            return *d;
        throw memtable::ConversionError("'" + std::string(v.text) +
                                        "' is not a valid floating point value");
    case json::Kind::Number:
        return v.asDouble();
    case json::Kind::Boolean:
        return v.boolean ? 1 : 0;
    default:
        throw json::unsupportedConversion(json::kindName(v.kind), "Double");
    }
}

// Under any rule but SumTwo the second sum is ignored, so callers may pass whatever they like for
// it.
std::string kindTotalText(const DetailKind& kind, double first, double second,
                          const FormatSettings& fs) {
    if (kind.rule == TotalRule::SumTwo)
        return "Total Lucro: " + formatFloat(kTotalFormat, first, fs) +
               " | Total Venda: " + formatFloat(kTotalFormat, second, fs);
    return "Total: " + formatFloat(kTotalFormat, first, fs);
}

} // namespace lumeto::detail
