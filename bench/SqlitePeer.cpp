#include "bench/SqlitePeer.h"

#include "platform/format/FormatSettings.h"
#include "platform/json/JsonValue.h"

#include <sqlite3.h>

#include <stdexcept>

namespace lumeto::bench {

using resources::ColumnType;

namespace {

// Owns one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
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

std::string_view ParsedRows::text(std::size_t column, std::size_t row) const {
    const auto& s = columns[column].starts;
    return std::string_view(arena).substr(s[row], s[row + 1] - s[row]);
}

ParsedRows parseRows(const resources::DetailKind& kind, const std::string& reply) {
    const FormatSettings& fs = FormatSettings::current();
    const json::Value doc = json::Value::parse(reply);
    const json::Value rows = doc.at("data").at(kind.segment);
    ParsedRows out;
    out.rows = rows.size();
    for (const auto& c : kind.columns) {
        ParsedRows::Column col;
        col.type = c.type;
        if (c.type == ColumnType::Text)
            col.starts.push_back(0);
        out.columns.push_back(std::move(col));
    }
    for (const json::Value row : rows.elements()) {
        for (std::size_t i = 0; i < kind.columns.size(); ++i) {
            const auto& c = kind.columns[i];
            auto& col = out.columns[i];
            const json::Value v = row.at(c.member);
            switch (c.type) {
            case ColumnType::Integer:
                col.integers.push_back(v.asInt32());
                break;
            case ColumnType::Decimal:
                col.reals.push_back(v.isString() ? fs.parseFloat(v.asString()).value_or(0)
                                                 : v.asDouble());
                break;
            case ColumnType::Text:
                out.arena += v.asString();
                col.starts.push_back(static_cast<std::uint32_t>(out.arena.size()));
                break;
            case ColumnType::Date:
                col.integers.push_back(fs.parseDate(v.asString()).value_or(0));
                break;
            case ColumnType::DateTime:
                col.integers.push_back(fs.parseDateTime(v.asString()).value_or(0));
                break;
            }
        }
    }
    return out;
}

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
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

void SqlitePeer::insert(const ParsedRows& rows) {
    std::string sql = "INSERT INTO t VALUES (";
    for (std::size_t i = 0; i < kind_.columns.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    exec("BEGIN");
    {
        const Statement insert(db_, sql);
        sqlite3_stmt* st = insert.get();
        for (std::size_t r = 0; r < rows.rows; ++r) {
            for (std::size_t i = 0; i < rows.columns.size(); ++i) {
                const auto& col = rows.columns[i];
                const int at = static_cast<int>(i) + 1;
                switch (col.type) {
                case ColumnType::Text: {
                    const std::string_view t = rows.text(i, r);
                    sqlite3_bind_text(st, at, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                    break;
                }
                case ColumnType::Decimal:
                    sqlite3_bind_double(st, at, col.reals[r]);
                    break;
                default:
                    sqlite3_bind_int64(st, at, col.integers[r]);
                    break;
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
            sqlite3_reset(st);
        }
    }
    exec("COMMIT");
}

std::vector<std::int64_t> SqlitePeer::rowids(const std::string& sql) {
    const Statement query(db_, sql);
    std::vector<std::int64_t> out;
    int rc = 0;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(query.get(), 0));
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    return out;
}

} // namespace lumeto::bench
