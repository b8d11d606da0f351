#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/memtable/FieldDef.h"
#include "resources/DetailKinds.h"

#include <string>
#include <vector>

namespace lumeto::json {
class Value;
}
namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

// The fields of a kind's memory table, in grid order, with titles and display formats.
std::vector<memtable::FieldDef> kindFields(const resources::DetailKind& kind);

// The pattern every total is written with.
inline constexpr const char* kTotalFormat = "##,###,##0.00";

// Copies the rows of a reply into the kind's (open) table and returns the
// text of the total label. Every column's member is required; a JSON number
// is taken as the number it is, a string is converted with the table's
// settings as the field's text setter does. A failure leaves the rows posted before it in
// the table and the row being filled unposted, and is rethrown.
std::string loadKindRows(const resources::DetailKind& kind, const json::Value& rows,
                         memtable::MemTable& table);

// The total label of a kind for sums already taken (the second only for the two-sum kind).
std::string kindTotalText(const resources::DetailKind& kind, double first, double second,
                          const FormatSettings& fs);

} // namespace lumeto::detail
