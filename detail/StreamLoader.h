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
};

// loadKindRows for a reply read in place: the rows go into the kind's (open)
// table as they are read, with the same conversions, failures and total, and
// nothing is built per row. The table is emptied before the first row.
StreamedRows streamKindRows(const resources::DetailKind& kind, DetailRows& rows,
                            memtable::MemTable& table);

} // namespace lumeto::detail
