#pragma once

#include "resources/DetailKinds.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace lumeto::bench {

// An in-memory SQLite database holding one table "t" with the kind's columns.
class SqlitePeer {
public:
    explicit SqlitePeer(const resources::DetailKind& kind);
    ~SqlitePeer();
    SqlitePeer(const SqlitePeer&) = delete;
    SqlitePeer& operator=(const SqlitePeer&) = delete;

    // The rowids a query gives, in its order: the counterpart of a table's view.
    std::vector<std::int64_t> rowids(const std::string& sql);
    void exec(const std::string& sql);
    sqlite3* handle() const { return db_; }

private:
    const resources::DetailKind& kind_;
    sqlite3* db_ = nullptr;
};

} // namespace lumeto::bench
