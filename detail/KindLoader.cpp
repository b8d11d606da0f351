#include "detail/KindLoader.h"

#include "platform/format/DisplayFormat.h"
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
        if (c.title != c.name)
            def.displayLabel = std::string(c.title);
        def.displayFormat = std::string(c.displayFormat);
        fields.push_back(std::move(def));
    }
    return fields;
}

std::string kindTotalText(const DetailKind& kind, double first, double second,
                          const FormatSettings& fs) {
    if (kind.rule == TotalRule::SumTwo)
        return "Total Lucro: " + formatFloat(kTotalFormat, first, fs) +
               " | Total Venda: " + formatFloat(kTotalFormat, second, fs);
    return "Total: " + formatFloat(kTotalFormat, first, fs);
}

} // namespace lumeto::detail
