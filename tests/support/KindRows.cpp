/*
 * Fills a memory table with the JSON rows of one detail kind and returns the text of its total.
 * Cell values go through the velmora conversion, each row is appended and posted in turn, and the
 * total is gathered on the way by the kind's rule.
 */
#include "tests/support/KindRows.h"

#include "detail/KindLoader.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"
#include "velmora/Velmora.FieldValue.h"

namespace lumeto::detail {

using resources::DetailKind;
using resources::TotalRule;

namespace {

void fillCell(memtable::MemTable& table, int field, const json::Value& v, std::string& scratch) {
    table.setCell(field, velmora::fieldValue(table, field, v.scalar(), scratch));
}

} // namespace

std::string loadKindRows(const DetailKind& kind, const json::Value& rows,
                         memtable::MemTable& table) {
    const FormatSettings& fs = table.formatSettings();
    std::vector<int> fields;
    fields.reserve(kind.columns.size());
    for (const auto& c : kind.columns)
        fields.push_back(table.fieldByName(c.name).index());
    // Stays -1 for the summing rules, which read JSON members instead of a table field.
    const int lastRowField =
        kind.rule == TotalRule::LastRow ? table.fieldByName(kind.totalMember).index() : -1;

    double first = 0;
    double second = 0;
    std::string scratch;
    // Without rows the table is not emptied, and the total is built from zeros.
    if (rows.size() > 0)
        table.emptyDataSet();
    for (const json::Value row : rows.elements()) {
        table.append();
        try {
            for (std::size_t i = 0; i < kind.columns.size(); ++i) {
                fillCell(table, fields[i], row.at(kind.columns[i].member), scratch);
            }
        } catch (...) {
            // Gives up the row being filled before the error goes on to the caller.
            table.cancel();
            throw;
        }
        table.post();
        switch (kind.rule) {
        case TotalRule::Sum:
            first += totalValue(row.at(kind.totalMember).scalar(), fs);
            break;
        case TotalRule::SumTwo:
            first += totalValue(row.at(kind.totalMember).scalar(), fs);
            second += totalValue(row.at(kind.secondMember).scalar(), fs);
            break;
        case TotalRule::LastRow:
            // Overwritten on each pass, so the value left is that of the last row, read after its
            // post.
            first = table.field(lastRowField).asFloat();
            break;
        }
    }
    return kindTotalText(kind, first, second, fs);
}

} // namespace lumeto::detail
