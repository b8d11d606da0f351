#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/memtable/FieldDef.h"
#include "resources/DetailKinds.h"

#include <string>
#include <vector>

namespace lumeto::json {
struct Scalar;
}
namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

// The fields of a kind's memory table, in grid order, with titles and display formats.
std::vector<memtable::FieldDef> kindFields(const resources::DetailKind& kind);

// The pattern every total is written with.
inline constexpr const char* kTotalFormat = "##,###,##0.00";

// A row's share of a total: a number as it is, a text read with the
// settings; a conversion error otherwise.
double totalValue(const json::Scalar& v, const FormatSettings& fs);

// The total label of a kind for sums already taken (the second only for the two-sum kind).
std::string kindTotalText(const resources::DetailKind& kind, double first, double second,
                          const FormatSettings& fs);

} // namespace lumeto::detail
