#include "tests/support/KindRows.h"

#include "detail/KindLoader.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"

namespace lumeto::detail {

using resources::ColumnType;
using resources::DetailKind;
using resources::TotalRule;

namespace {

// A member read as a decimal: the number itself, or a text in the user's settings.
double decimalOf(const json::Value& v, const FormatSettings& fs) {
    if (!v.isString())
        return v.asDouble();
    const std::string text = v.asString();
    if (auto d = fs.parseFloat(text))
        return *d;
    throw memtable::ConversionError("'" + text + "' is not a valid floating point value");
}

void fillCell(memtable::MemTable& table, int field, ColumnType type, const json::Value& v) {
    switch (type) {
    case ColumnType::Integer:
        if (v.isString())
            table.setAsString(field, v.asString());
        else
            table.setInteger(field, v.asInt32());
        return;
    case ColumnType::Decimal:
        if (v.isString())
            table.setAsString(field, v.asString());
        else
            table.setFloat(field, v.asDouble());
        return;
    case ColumnType::Text:
        table.setText(field, v.asString());
        return;
    case ColumnType::Date:
    case ColumnType::DateTime:
        table.setAsString(field, v.asString());
        return;
    }
}

} // namespace

std::string loadKindRows(const DetailKind& kind, const json::Value& rows,
                         memtable::MemTable& table) {
    const FormatSettings& fs = table.formatSettings();
    std::vector<int> fields;
    fields.reserve(kind.columns.size());
    for (const auto& c : kind.columns)
        fields.push_back(table.fieldByName(c.name).index());
    const int lastRowField =
        kind.rule == TotalRule::LastRow ? table.fieldByName(kind.totalMember).index() : -1;

    double first = 0;
    double second = 0;
    if (rows.size() > 0)
        table.emptyDataSet();
    for (const json::Value row : rows.elements()) {
        table.append();
        try {
            for (std::size_t i = 0; i < kind.columns.size(); ++i) {
                const auto& c = kind.columns[i];
                fillCell(table, fields[i], c.type, row.at(c.member));
            }
        } catch (...) {
            table.cancel();
            throw;
        }
        table.post();
        switch (kind.rule) {
        case TotalRule::Sum:
            first += decimalOf(row.at(kind.totalMember), fs);
            break;
        case TotalRule::SumTwo:
            first += decimalOf(row.at(kind.totalMember), fs);
            second += decimalOf(row.at(kind.secondMember), fs);
            break;
        case TotalRule::LastRow:
            first = table.field(lastRowField).asFloat();
            break;
        }
    }
    return kindTotalText(kind, first, second, fs);
}

} // namespace lumeto::detail
