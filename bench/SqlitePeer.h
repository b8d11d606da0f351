#pragma once

#include "resources/DetailKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace lumeto::bench {

// The rows of a detail reply already parsed, column by column, as the peer
// engines take them: integers, dates as days, decimals and texts.
struct ParsedRows {
    struct Column {
        resources::ColumnType type;
        std::vector<std::int64_t> integers; // Integer, Date, DateTime
        std::vector<double> reals;          // Decimal
        std::vector<std::uint32_t> starts;  // Text: offsets into the arena, one past the last
    };
    std::vector<Column> columns;
    std::string arena;
    std::size_t rows = 0;

    std::string_view text(std::size_t column, std::size_t row) const;
};

// Parses the rows of a reply of the kind (a DOM parse, outside any timing).
ParsedRows parseRows(const resources::DetailKind& kind, const std::string& reply);

// An in-memory SQLite database holding one table "t" with the kind's columns.
class SqlitePeer {
public:
    explicit SqlitePeer(const resources::DetailKind& kind);
    ~SqlitePeer();
    SqlitePeer(const SqlitePeer&) = delete;
    SqlitePeer& operator=(const SqlitePeer&) = delete;

    // One prepared statement in one transaction.
    void insert(const ParsedRows& rows);
    // The rowids a query gives, in its order: the counterpart of a table's view.
    std::vector<std::int64_t> rowids(const std::string& sql);
    void exec(const std::string& sql);

private:
    const resources::DetailKind& kind_;
    sqlite3* db_ = nullptr;
};

} // namespace lumeto::bench
