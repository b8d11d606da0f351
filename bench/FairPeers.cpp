// The load peers, built for the CPU the bench runs on (the best simdjson
// kernel it has): an On-Demand walk that reads every value of every row, and
// SQLite fed straight from that walk.

#include "bench/FairPeers.h"

#include "platform/format/FormatSettings.h"

#include <simdjson.h>
#include <sqlite3.h>

#include <stdexcept>

namespace lumeto::bench {

namespace od = simdjson::ondemand;
using resources::ColumnType;

namespace {

// Turns a simdjson error into std::runtime_error, so lookups can be chained without a check at
// each step. value_unsafe relies on the error test just above it.
template <class T> T get(simdjson::simdjson_result<T>&& r) {
    if (r.error())
        throw std::runtime_error(std::string("simdjson: ") + simdjson::error_message(r.error()));
    return std::move(r).value_unsafe();
}

// Both peers share this parser, so its buffers are reused from run to run. It serves one document
// at a time: the next iterate ends the use of the previous document and its strings.
od::parser& parser() {
    static od::parser p;
    return p;
}

// The rows array of a reply.
od::array rowsOf(od::document& doc, std::string_view segment) {
    // These lookups search forward only, and the array reads on from the document's own position,
    // so doc must outlive it and the rows are walked once.
    return get(get(doc.find_field("data")).find_field(segment).get_array());
}

} // namespace

PaddedReply::PaddedReply(const std::string& text) : text_(text) {
    // The copy alone may have no spare room; the reserve brings capacity() to at least the size
    // plus the padding that iterate asks for.
    text_.reserve(text.size() + simdjson::SIMDJSON_PADDING);
}

const char* activeKernel() {
    return SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION);
}

std::uint64_t walkEveryValue(const PaddedReply& reply, std::string_view segment) {
    od::document doc = get(parser().iterate(reply.data(), reply.size(), reply.capacity()));
    std::uint64_t sum = 0;
    for (auto element : rowsOf(doc, segment)) {
        od::object row = get(get(std::move(element)).get_object());
        for (auto member : row) {
            od::field f = get(std::move(member));
            sum += f.key().raw()[0];
            od::value v = f.value();
            switch (get(v.type())) {
            case od::json_type::number: {
                od::number n = get(v.get_number());
                sum += n.is_int64() ? static_cast<std::uint64_t>(n.get_int64())
                                    : static_cast<std::uint64_t>(n.get_double());
                break;
            }
            case od::json_type::string:
                sum += get(v.get_string()).size();
                break;
            case od::json_type::boolean:
                sum += get(v.get_bool());
                break;
            // Nulls, arrays and objects add nothing here; the loop skips over them on its way to
            // the next member.
            default:
                break;
            }
        }
    }
    return sum;
}

std::size_t parseAndInsert(sqlite3* db, const resources::DetailKind& kind,
                           const PaddedReply& reply) {
    const FormatSettings& fs = FormatSettings::current();
    std::string sql = "INSERT INTO t VALUES (";
    // One placeholder per column, so three columns give VALUES (?, ?, ?). Table t must hold its
    // columns in the order of kind.columns.
    for (std::size_t i = 0; i < kind.columns.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    od::document doc = get(parser().iterate(reply.data(), reply.size(), reply.capacity()));
    std::size_t rows = 0;
    for (auto element : rowsOf(doc, kind.segment)) {
        od::object row = get(get(std::move(element)).get_object());
        for (std::size_t i = 0; i < kind.columns.size(); ++i) {
            const auto& c = kind.columns[i];
            const int at = static_cast<int>(i) + 1;
            // The search starts at the current position and wraps round, so members may come in
            // any order. A missing member throws.
            od::value v = get(row.find_field_unordered(c.member));
            switch (c.type) {
            case ColumnType::Integer:
                sqlite3_bind_int64(st, at, get(v.get_int64()));
                break;
            case ColumnType::Decimal:
                // A decimal may come as a JSON number or as text in the current format settings;
                // text that doesn't parse is stored as 0.
                if (get(v.type()) == od::json_type::string) {
                    const std::string_view t = get(v.get_string());
                    sqlite3_bind_double(st, at, fs.parseFloat(t).value_or(0));
                } else {
                    sqlite3_bind_double(st, at, get(v.get_double()));
                }
                break;
            case ColumnType::Text: {
                const std::string_view t = get(v.get_string());
                // SQLITE_STATIC makes SQLite keep the pointer instead of copying. The text sits in
                // the parser's string buffer until the next iterate, so it is still there when the
                // row is stepped below.
                sqlite3_bind_text(st, at, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                break;
            }
            case ColumnType::Date:
                sqlite3_bind_int64(st, at, fs.parseDate(get(v.get_string())).value_or(0));
                break;
            case ColumnType::DateTime:
                sqlite3_bind_int64(st, at, fs.parseDateTime(get(v.get_string())).value_or(0));
                break;
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
        // Reset readies the statement for another row but keeps the old bindings; the column loop
        // binds every parameter again before the next step.
        sqlite3_reset(st);
        ++rows;
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    return rows;
}

} // namespace lumeto::bench
