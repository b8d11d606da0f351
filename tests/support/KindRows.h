#pragma once

#include "resources/DetailKinds.h"

#include <string>

namespace lumeto::json {
class Value;
}
namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

// The rows of a parsed reply loaded the plain way, row by row from the DOM:
// the peer the tests and the fuzz target hold the streaming loader to.
//
// Copies the rows of a reply into the kind's (open) table and returns the
// text of the total label. Every column's member is required; a JSON number
// is taken as the number it is, a string is converted with the table's
// settings as the field's text setter does. A failure leaves the rows posted before it in
// the table and the row being filled unposted, and is rethrown.
std::string loadKindRows(const resources::DetailKind& kind, const json::Value& rows,
                         memtable::MemTable& table);

} // namespace lumeto::detail
