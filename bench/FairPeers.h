#pragma once

#include "resources/DetailKinds.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace lumeto::bench {

// A reply as a client holds it once received: its own buffer, with the room
// the parser reads past the end.
class PaddedReply {
public:
    explicit PaddedReply(const std::string& text);
    const char* data() const { return text_.data(); }
    std::size_t size() const { return text_.size(); }
    std::size_t capacity() const { return text_.capacity(); }

private:
    std::string text_;
};

// The simdjson kernel the peers were built with.
const char* activeKernel();

// Reads every member of every row with On-Demand (numbers as numbers,
// strings unescaped); the sum keeps the reads from being dropped.
std::uint64_t walkEveryValue(const PaddedReply& reply, std::string_view segment);

// Reads the rows with On-Demand and binds each straight into one prepared
// insert into table "t", in one transaction; returns the rows inserted.
std::size_t parseAndInsert(sqlite3* db, const resources::DetailKind& kind,
                           const PaddedReply& reply);

} // namespace lumeto::bench
