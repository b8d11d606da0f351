/*
 * Checks the table's filter and sort language against SQLite on random data. The constructor fills
 * a MemTable from a seed and copies it row by row into an in-memory database. Each call to filter
 * or ordering then grows a random expression in both languages at once, runs both, and compares
 * the lists of row numbers in order. The two sides share one numbering, rid being the physical row
 * plus one, and an Outcome whose difference stays empty means they agree. The table is one shared
 * object, so its filter and ordering are cleared around each comparison.
 */
#include "tests/platform/memtable/FilterPeer.h"

#include "platform/memtable/MemTable.h"
#include "platform/memtable/TableError.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace lumeto::memtable::peer {

namespace {

namespace chr = std::chrono;

// One column as both sides declare it: type and size go to the MemTable, sqlType to CREATE TABLE.
struct Column {
    const char* name;
    FieldType type;
    int size;
    const char* sqlType;
};

// The position here is the field number on both sides, and f + 2 is its SQL parameter. A new
// column also needs another placeholder in the INSERT. Dates and times are INTEGER in SQL, so they
// compare as numbers.
constexpr Column kColumns[] = {
    {"ID", FieldType::Integer, 0, "INTEGER"},  {"Nome", FieldType::String, 8, "TEXT"},
    {"Obs", FieldType::WideString, 0, "TEXT"}, {"Data", FieldType::Date, 0, "INTEGER"},
    {"Hora", FieldType::Time, 0, "INTEGER"},   {"Quando", FieldType::DateTime, 0, "INTEGER"},
    {"Valor", FieldType::Float, 0, "REAL"},
};
constexpr int kFieldCount = static_cast<int>(std::size(kColumns));
constexpr int kRows = 160;
constexpr std::int64_t kDayMs = 86'400'000;

// The extremes of the type stand beside small values, so comparisons meet both the limits and
// frequent ties.
constexpr std::int32_t kIntegers[] = {INT32_MIN, -3, -1, 0, 1, 2, 3, 5, 100, INT32_MAX};
constexpr double kFloats[] = {-150.5, -1.5, -0.01, 0, 0.5, 1, 2.25, 3, 150.5, 1e10};
// Quotes, wildcard characters, accents and case in the data and the patterns.
constexpr const char* kPieces[] = {"a",    "A", "b", "ab", "%", "_", "'", "ç", "Á",
                                   "água", " ", "x", "Ç",  "é", "ÿ", "÷", "ß", "z{"};

// N is deduced from the array, so a list can grow without touching its callers; below(n) must stay
// under n.
template <class T, std::size_t N> const T& pick(Dice& d, const T (&items)[N]) {
    return items[d.below(N)];
}

// Dates and times written here from the calendar of the standard library,
// not through the table's own conversions.
DateDays daysOf(int y, unsigned m, unsigned d) {
    // Counts days from 1970-01-01, which is 0; 2019-12-28 becomes 18258.
    return static_cast<DateDays>(
        chr::sys_days(chr::year(y) / chr::month(m) / chr::day(d)).time_since_epoch().count());
}
const DateDays kFirstDay = daysOf(2019, 12, 28);
constexpr int kDaySpan = 66; // to 2020-03-03, across the end of a year and a 29 February

std::string two(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", v);
    return b;
}

// dd/mm/yyyy, or d/m/yyyy when short.
std::string dateText(DateDays days, bool shortForm = false) {
    const chr::year_month_day ymd{chr::sys_days(chr::days(days))};
    const auto day = static_cast<unsigned>(ymd.day());
    const auto month = static_cast<unsigned>(ymd.month());
    return (shortForm ? std::to_string(day) : two(day)) + "/" +
           (shortForm ? std::to_string(month) : two(month)) + "/" +
           std::to_string(static_cast<int>(ymd.year()));
}

// For 34259000 ms, s is 34259, giving 9 hours, 570 % 60 = 30 minutes and 59 seconds: "09:30:59".
// Without seconds the text names a whole minute, so the caller must round its value down to match.
std::string timeText(TimeMs ms, bool seconds) {
    const int s = ms / 1000;
    std::string t =
        two(static_cast<unsigned>(s / 3600)) + ":" + two(static_cast<unsigned>(s / 60 % 60));
    return seconds ? t + ":" + two(static_cast<unsigned>(s % 60)) : t;
}

DateDays randomDate(Dice& d) {
    return kFirstDay + static_cast<DateDays>(d.below(kDaySpan));
}
// Only 24 different times can come out, so equal values are common. The latest, 23:59:59, is
// 86399000 and stays below kDayMs, which keeps a date plus a time within its day.
TimeMs randomTime(Dice& d) {
    constexpr int hours[] = {0, 9, 10, 23};
    constexpr int minutes[] = {0, 30, 59};
    constexpr int seconds[] = {0, 59};
    return ((pick(d, hours) * 60 + pick(d, minutes)) * 60 + pick(d, seconds)) * 1000;
}
// Joins none to three pieces, so the empty text occurs as a value distinct from null.
std::string randomText(Dice& d) {
    std::string s;
    for (unsigned n = d.below(4); n > 0; --n)
        s += pick(d, kPieces);
    return s;
}
// One draw in three gives a quarter step from -250 to 250, exact in binary; the others come from
// the fixed list. The cast to int comes before the subtraction because below() is unsigned.
double randomFloat(Dice& d) {
    switch (d.below(3)) {
    case 0:
        return static_cast<double>(static_cast<int>(d.below(2001)) - 1000) / 4;
    default:
        return pick(d, kFloats);
    }
}
// Half the values come from the list with the extremes, the rest from -5 to 5.
std::int32_t randomInteger(Dice& d) {
    return d.below(2) ? pick(d, kIntegers) : static_cast<std::int32_t>(d.below(11)) - 5;
}

// to_chars writes the shortest digits that read back as the same double, with a point in every
// locale and no exponent: 1e10 gives "10000000000".
std::string fixed(double v) {
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
    return std::string(b, r.ptr);
}

// The same number as written by hand: "0.5" as ".5", "3" as "3." or "+3",
// or with an exponent ("1.505e2").
std::string numberText(Dice& d, double v) {
    std::string t = fixed(v);
    // Draws 4 to 7 keep the plain form. The others change the spelling only, never the value,
    // since the SQL side always gets the plain one.
    switch (d.below(8)) {
    case 0:
        // Only a zero before the point goes: "0.5" becomes ".5" and "-0.01" becomes "-.01", where
        // the erase starts after the sign.
        if (t.rfind("0.", 0) == 0)
            t.erase(0, 1);
        else if (t.rfind("-0.", 0) == 0)
            t.erase(1, 1);
        break;
    case 1:
        if (t.find('.') == std::string::npos)
            t += '.';
        break;
    case 2:
        if (v > 0)
            t = "+" + t;
        break;
    case 3: {
        // With k = 2, 150.5 is divided to 1.505 and written "1.505e2". The division may round, so
        // the text is read back, and the plain form returns when the value has moved.
        const int k = 1 + static_cast<int>(d.below(3));
        t = fixed(v / std::pow(10.0, k));
        // Only where the shorter text still names the same number.
        if (std::strtod((t + "e" + std::to_string(k)).c_str(), nullptr) == v)
            t += (d.below(2) ? "e" : "E") + std::to_string(k);
        else
            t = fixed(v);
        break;
    }
    default:
        break;
    }
    return t;
}

// Both languages write an apostrophe inside a text twice, so a'b becomes 'a''b' and one helper
// serves both.
std::string quoted(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return q + "'";
}

// Keywords and field names ignore case in the language.
std::string anyCase(Dice& d, std::string_view word) {
    std::string w(word);
    // 0 leaves the word as it is, 1 makes it all capitals, 2 only its first letter, 3 all small.
    // The unsigned cast is needed because toupper and tolower are undefined for negative values
    // other than EOF.
    const unsigned how = d.below(4);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        if (how == 1 || (how == 2 && i == 0))
            w[i] = static_cast<char>(std::toupper(c));
        else if (how == 3)
            w[i] = static_cast<char>(std::tolower(c));
    }
    return w;
}

// A piece of expression in both tongues; prec: 0 or, 1 and, 2 not, 3 a condition.
struct Piece {
    // Both texts must select the same rows. prec names the outermost operator of lang and tells
    // wrap when parentheses are needed; compound sql puts its operands in parentheses anyway. The
    // default of 3 suits the pairs condition() returns.
    std::string lang, sql;
    int prec = 3;
};

// op runs from 0 to 5, and flipped() depends on this exact order.
const char* opText(int op) {
    constexpr const char* ops[] = {"=", "<>", ">", ">=", "<", "<="};
    return ops[op];
}
int flipped(int op) {
    // Swapping the operands turns > into < and >= into <=, so 2 trades with 4 and 3 with 5, while
    // = and <> stay.
    constexpr int flips[] = {0, 1, 4, 5, 2, 3};
    return flips[op];
}

} // namespace

// The peer's upper(): a-z and the small letters of Latin-1 (à..þ but ÷, and
// ÿ) in capitals, written here byte by byte; SQLite's own knows ASCII only.
void upperLatin1(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Null in, null out, as with SQLite's own upper, so conditions on a null field stay unknown.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is asked for before its size, because fetching it may convert the value and change
    // the byte count.
    const auto* in = sqlite3_value_text(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    std::string out;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = in[i];
        // Bytes of a multi-byte letter are all 0x80 or above, so this test cannot hit the middle
        // of one.
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < size && in[i + 1] >= 0xA0 && in[i + 1] <= 0xBE &&
                   in[i + 1] != 0xB7) {
            out += static_cast<char>(0xC3);
            // The second byte drops by 0x20, so ç, C3 A7, becomes Ç, C3 87. The increment steps
            // over that byte, which would otherwise be copied again.
            out += static_cast<char>(in[++i] - 0x20);
        } else if (c == 0xC3 && i + 1 < size && in[i + 1] == 0xBF) {
            // Ÿ is U+0178, outside Latin-1, so the lead byte changes as well and subtracting 0x20
            // would not do.
            out += "\xC5\xB8"; // Ÿ
            ++i;
        } else {
            // Whatever has no capital here passes unchanged, among them ß, whose second byte 9F
            // lies below the range, and ÷.
            out += static_cast<char>(c);
        }
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, since out ends with this function.
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

struct FilterPeer::Impl {
    MemTable table;
    sqlite3* db = nullptr;

    // The MemTable is filled first and the database from what it then holds, not from the drawn
    // values, so any change made on storing reaches both sides. The draws follow a fixed order of
    // rows and fields; a change in that order gives other data for the same seed.
    explicit Impl(std::uint64_t seed) {
        for (const auto& c : kColumns)
            table.addField({c.name, c.type, c.size, "", ""});
        table.open();
        SeededDice d(seed);
        for (int r = 0; r < kRows; ++r) {
            table.append();
            for (int f = 0; f < kFieldCount; ++f) {
                // About one field in five is null, enough for the null rules of each operator to
                // show.
                if (d.below(5) == 0) {
                    table.setNull(f);
                    continue;
                }
                switch (kColumns[f].type) {
                case FieldType::Integer:
                    table.setInteger(f, randomInteger(d));
                    break;
                case FieldType::Float:
                    table.setFloat(f, randomFloat(d));
                    break;
                case FieldType::String:
                case FieldType::WideString:
                    table.setText(f, randomText(d));
                    break;
                case FieldType::Date:
                    table.setDate(f, randomDate(d));
                    break;
                case FieldType::Time:
                    table.setTime(f, randomTime(d));
                    break;
                case FieldType::DateTime:
                    table.setDateTime(f, randomDate(d) * kDayMs + randomTime(d));
                    break;
                }
            }
            table.post();
        }

        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            throw std::runtime_error("SQLite: no in-memory database");
        // rid is the table's physical row + 1.
        std::string create = "CREATE TABLE t (rid INTEGER PRIMARY KEY";
        for (const auto& c : kColumns)
            create += std::string(", ") + c.name + " " + c.sqlType;
        exec(create + ")");
        // By default LIKE in SQLite ignores the case of ASCII letters; the data holds both a and
        // A, and the comparison needs them kept apart.
        exec("PRAGMA case_sensitive_like = ON");
        sqlite3_create_function(db, "upper_latin1", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                upperLatin1, nullptr, nullptr);
        exec("BEGIN");
        sqlite3_stmt* st = nullptr;
        // Eight placeholders: rid and the seven columns, in the order of kColumns.
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
        // Row for row what the table holds (texts as cut to their field's size).
        for (int r = 0; r < kRows; ++r) {
            sqlite3_bind_int64(st, 1, table.physicalRow(r) + 1);
            for (int f = 0; f < kFieldCount; ++f) {
                // Parameters count from 1 and the first is rid, so field 0 binds at 2.
                const int at = f + 2;
                if (table.isNull(r, f)) {
                    // Needed even though unbound parameters are null: a reset keeps the old
                    // bindings, and without this the previous row's value would be stored again.
                    sqlite3_bind_null(st, at);
                    continue;
                }
                switch (kColumns[f].type) {
                case FieldType::Integer:
                    sqlite3_bind_int64(st, at, table.integerAt(r, f));
                    break;
                case FieldType::Float:
                    sqlite3_bind_double(st, at, table.floatAt(r, f));
                    break;
                case FieldType::String:
                case FieldType::WideString: {
                    const std::string text(table.textAt(r, f));
                    // The local string ends with this case, before the statement runs, so SQLite
                    // must copy it.
                    sqlite3_bind_text(st, at, text.data(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT);
                    break;
                }
                case FieldType::Date:
                    sqlite3_bind_int64(st, at, table.dateAt(r, f));
                    break;
                case FieldType::Time:
                    sqlite3_bind_int64(st, at, table.timeAt(r, f));
                    break;
                case FieldType::DateTime:
                    sqlite3_bind_int64(st, at, table.dateTimeAt(r, f));
                    break;
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }
    ~Impl() { sqlite3_close(db); }

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message belongs to SQLite, so it is copied before being freed and before the
            // throw.
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("SQLite: " + message + " in " + sql);
        }
    }

    // Failures come back through error instead of an exception, so compare can report them beside
    // the expression that caused them.
    std::vector<std::int64_t> sqlRows(const std::string& sql, std::string& error) {
        std::vector<std::int64_t> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return out;
        }
        int rc = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(st, 0));
        // The loop also ends on a failure halfway, leaving a partial list; compare looks at error
        // before using the rows.
        if (rc != SQLITE_DONE)
            error = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return out;
    }

    std::vector<std::int64_t> tableRows(const std::string& filter, const std::string& ordering,
                                        std::string& error) {
        std::vector<std::int64_t> out;
        // Clears what an earlier run left, so the new filter and ordering start from the plain
        // table.
        table.setFiltered(false);
        table.setIndexFieldNames("");
        try {
            table.setFilter(filter);
            table.setFiltered(true);
            table.setIndexFieldNames(ordering);
        } catch (const TableError& e) {
            // A refused filter or ordering is a result to report, not the end of the run; the
            // empty list returned with it is not compared.
            error = e.what();
            return out;
        }
        // r counts the rows still visible in their sorted order; physicalRow leads back to the
        // stored row, and the added 1 makes it a rid.
        for (int r = 0; r < table.recordCount(); ++r)
            out.push_back(table.physicalRow(r) + 1);
        return out;
    }

    // A value of the field's type, as the language and SQL write it.
    Piece literal(Dice& d, const Column& c) {
        switch (c.type) {
        case FieldType::Integer:
        case FieldType::Float: {
            double v = c.type == FieldType::Integer ? randomInteger(d) : randomFloat(d);
            // An integer field also meets values such as 2.5, so the comparison must not cut the
            // literal to a whole number.
            if (c.type == FieldType::Integer && d.below(4) == 0)
                v += 0.5;
            const std::string dot = fixed(v);
            std::string lang = numberText(d, v);
            // Only the language's text takes the comma; dot keeps the point for SQL, where a comma
            // would separate two values.
            if (d.below(2))
                std::replace(lang.begin(), lang.end(), '.', ','); // the locale's separator
            if (d.below(8) == 0)
                lang = quoted(lang); // a number given as text
            return {lang, dot};
        }
        case FieldType::String:
        case FieldType::WideString: {
            const std::string s = randomText(d);
            return {quoted(s), quoted(s)};
        }
        case FieldType::Date: {
            // Shifts by -1, 0 or 1 day, so 2019-12-27 and 2020-03-03 are asked for too, just
            // outside the stored dates.
            const DateDays v = randomDate(d) + static_cast<DateDays>(d.below(3)) - 1;
            return {quoted(dateText(v, d.below(4) == 0)), std::to_string(v)};
        }
        case FieldType::Time: {
            TimeMs v = randomTime(d);
            const bool seconds = d.below(4) != 0;
            // The text will name no seconds, so the value must lose them too: 86399000 becomes
            // 86340000, written '23:59'.
            if (!seconds)
                v -= v % 60'000;
            return {quoted(timeText(v, seconds)), std::to_string(v)};
        }
        case FieldType::DateTime: {
            const DateDays day = randomDate(d);
            TimeMs time = randomTime(d);
            std::string text = dateText(day, d.below(4) == 0);
            // The text and the number are changed together in every branch; a part left out of the
            // text counts as zero in the value.
            switch (d.below(6)) {
            case 0: // the date alone: its midnight
                time = 0;
                break;
            case 1: // no seconds
                time -= time % 60'000;
                text += " " + timeText(time, false);
                break;
            default:
                text += " " + timeText(time, true);
            }
            return {quoted(text), std::to_string(day * kDayMs + time)};
        }
        }
        return {};
    }

    Piece condition(Dice& d) {
        const Column& c = kColumns[d.below(kFieldCount)];
        const bool text = c.type == FieldType::String || c.type == FieldType::WideString;
        // upper(F) stands for the text in capitals, accented letters too.
        const bool upper = text && d.below(3) == 0;
        const std::string name =
            upper ? anyCase(d, "upper") + "(" + anyCase(d, c.name) + ")" : anyCase(d, c.name);
        const std::string field = upper ? "upper_latin1(" + std::string(c.name) + ")" : c.name;
        // Out of eight draws, three compare, one is a range, two use like and one tests null; the
        // last mostly draws again.
        switch (d.below(8)) {
        case 0:
        case 1:
        case 2: {
            const int op = static_cast<int>(d.below(6));
            const Piece lit = literal(d, c);
            const std::string sql = field + " " + opText(op) + " " + lit.sql;
            // Only the language's text is turned round: ID > 5 becomes 5 < ID, while the SQL keeps
            // the field first and selects the same rows.
            if (d.below(5) == 0) // the value first
                return {lit.lang + " " + opText(flipped(op)) + " " + name, sql};
            return {name + " " + opText(op) + " " + lit.lang, sql};
        }
        case 3: {
            // The bounds are drawn independently, so the lower may exceed the upper; BETWEEN then
            // matches nothing.
            const Piece lo = literal(d, c), hi = literal(d, c);
            const std::string between = anyCase(d, "between"), and_ = anyCase(d, "and");
            const std::string sql = field + " BETWEEN " + lo.sql + " AND " + hi.sql;
            // In SQL a null field makes BETWEEN null, and NOT null is still null, which drops the
            // row. COALESCE turns it into 0 first, so NOT gives 1: the table is expected to keep
            // rows with a null field here.
            if (d.below(4) == 0)
                return {name + " " + anyCase(d, "not") + " " + between + " " + lo.lang + " " +
                            and_ + " " + hi.lang,
                        "NOT COALESCE(" + sql + ", 0)"};
            return {name + " " + between + " " + lo.lang + " " + and_ + " " + hi.lang, sql};
        }
        case 4:
        case 5: {
            // Patterns are tried on texts and integers only; for other types a new condition is
            // drawn, perhaps on another field.
            if (!text && c.type != FieldType::Integer)
                return condition(d);
            std::string pattern;
            for (unsigned n = d.below(5); n > 0; --n)
                pattern += d.below(3) ? pick(d, kPieces) : (d.below(2) ? "%" : "_");
            // Adds up to three digits, signs or wildcards, so that the pattern can match a
            // number's text. Adding 1 to the size allows a place at the end and keeps below() from
            // being asked for a number under 0.
            if (c.type == FieldType::Integer)
                for (unsigned n = d.below(4); n > 0; --n)
                    pattern.insert(d.below(static_cast<unsigned>(pattern.size()) + 1), 1,
                                   "-0123456789%_"[d.below(13)]);
            // No COALESCE here, unlike not between: a null field leaves NOT LIKE null, so the row
            // is expected to be dropped.
            const bool negated = d.below(2);
            return {name + (negated ? " " + anyCase(d, "not") : "") + " " + anyCase(d, "like") +
                        " " + quoted(pattern),
                    field + (negated ? " NOT" : "") + " LIKE " + quoted(pattern)};
        }
        case 6: {
            const bool negated = d.below(2);
            return {name + " " + anyCase(d, "is") + (negated ? " " + anyCase(d, "not") : "") + " " +
                        anyCase(d, "null"),
                    field + (negated ? " IS NOT NULL" : " IS NULL")};
        }
        default: {
            if (d.below(3))
                return condition(d);
            // Two values and no field.
            const int op = static_cast<int>(d.below(6));
            // Without a field the result is the same for every row, so the filter keeps all or
            // none on its own. The same text serves both languages.
            if (d.below(2)) {
                const std::string a = std::to_string(d.below(3)), b = std::to_string(d.below(3));
                return {a + " " + opText(op) + " " + b, a + " " + opText(op) + " " + b};
            }
            const std::string a = quoted(randomText(d)), b = quoted(randomText(d));
            return {a + " " + opText(op) + " " + b, a + " " + opText(op) + " " + b};
        }
        }
    }

    // Adds parentheses where the grouping needs them and, one time in six, where it does not,
    // since these must change nothing.
    static std::string wrap(const Piece& p, bool needed, Dice& d) {
        return needed || d.below(6) == 0 ? "(" + p.lang + ")" : p.lang;
    }

    Piece expression(Dice& d, int depth) {
        // Depth falls by one at each level, so it bounds the recursion; a third of the draws stop
        // earlier.
        if (depth == 0 || d.below(3) == 0)
            return condition(d);
        switch (d.below(5)) {
        case 0:
        case 1: {
            const Piece a = expression(d, depth - 1), b = expression(d, depth - 1);
            // and binds tighter than or, so an or on the left needs parentheses. On the right an
            // and needs them as well, or a and (b and c) would be read from the left and no longer
            // mirror the SQL.
            return {wrap(a, a.prec < 1, d) + " " + anyCase(d, "and") + " " +
                        wrap(b, b.prec <= 1, d),
                    "(" + a.sql + ") AND (" + b.sql + ")", 1};
        }
        case 2:
        case 3: {
            const Piece a = expression(d, depth - 1), b = expression(d, depth - 1);
            // or binds loosest, so the left side needs no parentheses; on the right only another
            // or does, to keep its grouping.
            return {wrap(a, false, d) + " " + anyCase(d, "or") + " " + wrap(b, b.prec == 0, d),
                    "(" + a.sql + ") OR (" + b.sql + ")", 0};
        }
        default: {
            const Piece a = expression(d, depth - 1);
            // not applies to the nearest condition, so and/or beneath it are wrapped, while
            // another not may follow bare. Unknown counts as false before the negation: not Valor
            // > 1 keeps the rows where Valor is null.
            return {anyCase(d, "not") + " " + wrap(a, a.prec < 2, d),
                    "NOT COALESCE((" + a.sql + "), 0)", 2};
        }
        }
    }

    std::string describeRow(std::int64_t rid) {
        std::string out = "row " + std::to_string(rid) + " {";
        // rid - 1 is a valid row number only with filter and ordering off. This undoes the state
        // under test, so it may run only after the rows have been collected.
        table.setFiltered(false);
        table.setIndexFieldNames("");
        const int r = static_cast<int>(rid - 1);
        for (int f = 0; f < kFieldCount; ++f)
            out += std::string(f ? ", " : "") + kColumns[f].name + "=" +
                   (table.isNull(r, f) ? "null" : quoted(table.asStringAt(r, f)));
        return out + "}";
    }

    Outcome compare(Outcome o) {
        std::string tableError, sqlError;
        const auto mine = tableRows(o.expression, o.ordering, tableError);
        const auto theirs = sqlRows(o.sql, sqlError);
        // A refusal is reported ahead of any difference in rows, since the list that comes with it
        // means nothing.
        if (!tableError.empty())
            o.difference = "the table refused it: " + tableError;
        else if (!sqlError.empty())
            o.difference = "SQLite refused it: " + sqlError;
        else if (mine != theirs) {
            o.difference = "the table kept " + std::to_string(mine.size()) + " rows, SQLite " +
                           std::to_string(theirs.size());
            // Finds the first place where the lists part: for 1, 3, 5 against 1, 4 that is 1, and
            // rows 3 and 4 are described. When one list is just shorter, only the other has a row
            // to show.
            std::size_t i = 0;
            while (i < mine.size() && i < theirs.size() && mine[i] == theirs[i])
                ++i;
            if (i < mine.size())
                o.difference +=
                    "; the table has " + describeRow(mine[i]) + " at " + std::to_string(i);
            if (i < theirs.size())
                o.difference +=
                    "; SQLite has " + describeRow(theirs[i]) + " at " + std::to_string(i);
        }
        // Leaves the table plain for the next comparison, after a refusal as well.
        table.setFiltered(false);
        table.setIndexFieldNames("");
        return o;
    }
};

FilterPeer::FilterPeer(std::uint64_t tableSeed) : impl_(std::make_unique<Impl>(tableSeed)) {}
// Defined here because deleting Impl through unique_ptr needs its full definition.
FilterPeer::~FilterPeer() = default;

int FilterPeer::rows() const {
    return kRows;
}

Outcome FilterPeer::filter(Dice& dice) {
    const Piece p = impl_->expression(dice, 4);
    Outcome o;
    o.expression = p.lang;
    // Without an ordering the table lists rows as stored, which is what ORDER BY rid gives.
    o.sql = "SELECT rid FROM t WHERE " + p.sql + " ORDER BY rid";
    return impl_->compare(std::move(o));
}

Outcome FilterPeer::ordering(Dice& dice) {
    // The SQL names go out as written here, while the language gets them in random case. SQLite
    // puts nulls first when ascending and last when descending, so the table must do the same to
    // agree.
    constexpr const char* sortable[] = {"ID", "Valor", "Data", "Hora", "Quando"};
    std::vector<const char*> fields(std::begin(sortable), std::end(sortable));
    Outcome o;
    std::string orderBy;
    // One to three fields out of five, so the list cannot run empty; each drawn field is erased
    // below and is not repeated.
    for (unsigned n = 1 + dice.below(3); n > 0; --n) {
        const auto at = fields.begin() + dice.below(static_cast<unsigned>(fields.size()));
        const bool descending = dice.below(2);
        // Builds for example "ID:D;valor" beside "ID DESC, Valor ASC, ", whose last comma is
        // completed by rid.
        o.ordering +=
            (o.ordering.empty() ? "" : ";") + anyCase(dice, *at) + (descending ? ":D" : "");
        orderBy += std::string(*at) + (descending ? " DESC, " : " ASC, ");
        fields.erase(at);
    }
    // The language's sort is stable: ties keep the rows' order.
    orderBy += "rid";
    // One time in three there is no filter; WHERE 1 is true for every row, so the full table is
    // sorted on both sides.
    const Piece p = dice.below(3) ? impl_->expression(dice, 2) : Piece{"", "1"};
    o.expression = p.lang;
    o.sql = "SELECT rid FROM t WHERE " + p.sql + " ORDER BY " + orderBy;
    return impl_->compare(std::move(o));
}

} // namespace lumeto::memtable::peer
