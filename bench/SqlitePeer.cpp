/*
 * Builds an in-memory SQLite table whose columns come from a detail kind, runs SQL text against it
 * and turns SQLite error codes into exceptions. The constructor sends its own setup through exec,
 * and rowids steps a prepared statement to its end while a scoped wrapper owns the handle.
 */
#include "bench/SqlitePeer.h"

#include <sqlite3.h>

#include <stdexcept>

namespace lumeto::bench {

using resources::ColumnType;

namespace {

// Owns one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        // SQLite leaves the handle null when preparing fails, so throwing from here, where the
        // destructor will not run, leaks no statement.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

const char* sqlType(ColumnType t) {
    switch (t) {
    case ColumnType::Text:
        return "TEXT";
    case ColumnType::Decimal:
        return "REAL";
    default:
        return "INTEGER";
    }
}

} // namespace

SqlitePeer::SqlitePeer(const resources::DetailKind& kind) : kind_(kind) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
        throw std::runtime_error("SQLite: cannot open an in-memory database");
    std::string create = "CREATE TABLE t (";
    for (std::size_t i = 0; i < kind.columns.size(); ++i) {
        if (i)
            create += ", ";
        create += std::string(kind.columns[i].name) + " " + sqlType(kind.columns[i].type);
    }
    exec(create + ")");
    // The filter language compares text case-sensitively; so must the peer.
    exec("PRAGMA case_sensitive_like = ON");
}

SqlitePeer::~SqlitePeer() {
    sqlite3_close(db_);
}

void SqlitePeer::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before the free because the buffer belongs to SQLite's allocator.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

std::vector<std::int64_t> SqlitePeer::rowids(const std::string& sql) {
    const Statement query(db_, sql);
    std::vector<std::int64_t> out;
    // The last code has to outlive the loop: SQLITE_DONE means the list is whole, and anything
    // else discards the rows gathered so far by throwing. Only column 0 is read, so the query must
    // select the rowid first.
    int rc = 0;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(query.get(), 0));
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    return out;
}

} // namespace lumeto::bench
