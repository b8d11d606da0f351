#pragma once

#include "resources/DetailKinds.h"

#include <cstdint>
#include <string>

#include "platform/json/JsonStream.h"

#include <optional>
#include <string_view>

namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

struct DetailRows {
    json::StreamValue rows;
    std::int64_t countHint = 0; // the envelope's count, if it is a number
    std::size_t replyBytes = 0;
};

// The rows of a detail reply as GetData finds them: nullopt when "success"
// is not true; "Value '%s' not found" when "data" or the member is missing,
// a conversion error when either is of another kind.
std::optional<DetailRows> detailRows(json::StreamDocument& reply, std::string_view member);

struct StreamedRows {
    std::int64_t rows = 0;
    std::string total; // the total label's text
    double value = 0;  // its (first) amount
};

// Copies the rows of a reply read in place into the kind's (open) table as
// they are read, nothing built per row, and returns the rows and the text of
// the total label. Every column's member is required; a JSON number is taken
// as the number it is, a string is converted with the table's settings as the
// field's text setter does. The table is emptied before the first row. A
// failure leaves the rows posted before it in the table and the row being
// filled unposted, and is rethrown.
StreamedRows streamKindRows(const resources::DetailKind& kind, DetailRows& rows,
                            memtable::MemTable& table);

} // namespace lumeto::detail
