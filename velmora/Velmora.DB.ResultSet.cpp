// TResultSet and TValue of the Velmora.DB unit.
#include "velmora/Velmora.DB.h"

#include "velmora/Velmora.Errors.h"

#include <limits>

namespace velmora {

namespace json = lumeto::json;

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

Exception outOfRange() {
    return Exception("EArgumentOutOfRangeException", "Índice fora do intervalo");
}

json::Error invalidDateTime(std::string_view text) {
    return json::Error("'" + std::string(text) + "' is not a valid date and time", "EConvertError");
}

// Reads exactly n digits at pos.
bool digits(std::string_view s, std::size_t& pos, std::size_t n, int& out) {
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // pos and out change only once all n digits are read, so a failed call leaves both as they
    // were.
    pos += n;
    out = v;
    return true;
}

bool accept(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// month must be 1 to 12, as it indexes the table. 2024 and 2000 count as leap years, 1900 does
// not.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// ISO 8601 extended form: a date, optionally "T" (or a blank) and a time with
// optional seconds and fraction, optionally "Z" or an offset. A text without
// a zone is taken as UTC already, so the result does not depend on the
// machine's zone.
std::optional<lumeto::DateTimeMs> parseIso8601(std::string_view s) {
    std::size_t pos = 0;
    lumeto::DateParts p;
    // Month and day need two digits each, so "2019-3-14" is refused.
    if (!digits(s, pos, 4, p.year) || !accept(s, pos, '-') || !digits(s, pos, 2, p.month) ||
        !accept(s, pos, '-') || !digits(s, pos, 2, p.day))
        return std::nullopt;
    // No calendar date has year 0.
    if (p.year < 1 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > daysInMonth(p.year, p.month))
        return std::nullopt;
    std::int64_t offsetMs = 0;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!digits(s, pos, 2, p.hour) || !accept(s, pos, ':') || !digits(s, pos, 2, p.minute))
            return std::nullopt;
        if (accept(s, pos, ':')) {
            if (!digits(s, pos, 2, p.second))
                return std::nullopt;
            if (accept(s, pos, '.') || accept(s, pos, ',')) {
                // Milliseconds from the first three digits; further ones are dropped.
                int scale = 100;
                std::size_t n = 0;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    // ".5" gives 500. ".1239" gives 100 + 20 + 3, and the 9 counts for nothing
                    // because scale has reached 0.
                    p.millisecond += (s[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                    ++n;
                }
                if (n == 0)
                    return std::nullopt;
            }
        }
        if (p.hour > 23 || p.minute > 59 || p.second > 59)
            return std::nullopt;
        // Z means an offset of zero, which offsetMs already holds, so this branch has nothing to
        // do.
        if (accept(s, pos, 'Z') || accept(s, pos, 'z')) {
        } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            const int sign = s[pos] == '-' ? -1 : 1;
            ++pos;
            int oh = 0;
            int om = 0;
            if (!digits(s, pos, 2, oh))
                return std::nullopt;
            // The minutes may be left out, as in "+03", or follow without a colon, as in "+0330".
            if (pos < s.size()) {
                accept(s, pos, ':');
                if (!digits(s, pos, 2, om))
                    return std::nullopt;
            }
            if (oh > 23 || om > 59)
                return std::nullopt;
            offsetMs = sign * (oh * 3600000LL + om * 60000LL);
        }
        if (pos != s.size())
            return std::nullopt;
    }
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 10:00+03:00 becomes
    // 07:00 UTC.
    return lumeto::toDateTimeMs(p) - offsetMs;
}

} // namespace

// --- TValue

TValue::TValue(json::Value ARecord, std::string FieldName)
    : FRecord(std::move(ARecord)), FFieldName(std::move(FieldName)) {}

// The field is looked up again at each conversion; only the record and the name are kept.
json::Value TValue::Found() const {
    return FRecord.path(FFieldName);
}

std::string TValue::AsString() const {
    return Found().asString();
}

std::int32_t TValue::AsInteger() const {
    return Found().asInt32();
}

double TValue::AsFloat() const {
    return Found().asDouble();
}

lumeto::DateTimeMs TValue::AsDateTime() const {
    const json::Value v = Found();
    // Other kinds of value, numbers included, are refused before any parsing.
    if (!v.isString())
        throw json::unsupportedConversion(json::kindName(v.kind()), "DateTime");
    const std::string text = v.text();
    const auto ms = parseIso8601(text);
    if (!ms)
        throw invalidDateTime(text);
    return *ms;
}

lumeto::DateDays TValue::AsDate() const {
    const lumeto::DateTimeMs ms = AsDateTime();
    // Rounds down, so that times before day 0 fall on the right day: -1 ms gives -1, where plain
    // division would give 0.
    const std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    return static_cast<lumeto::DateDays>(days);
}

lumeto::TimeMs TValue::AsTime() const {
    const lumeto::DateTimeMs ms = AsDateTime();
    // The remainder of a negative time is negative; adding a day brings it into range. -1 ms gives
    // 86399999, the last millisecond of the day that AsDate returns.
    return static_cast<lumeto::TimeMs>(((ms % kMsPerDay) + kMsPerDay) % kMsPerDay);
}

// --- TResultSet

// The row array with a cursor: walking forward costs one step per row, where
// indexing the parsed array would cost a scan from its start.
struct TResultSet::TRows {
    explicit TRows(const json::Value& array) : range(array.elements()), it(range.begin()) {}
    TRows(const TRows&) = delete;
    TRows& operator=(const TRows&) = delete;

    // n counts from 0 and must be below the row count. From index 5, asking for 7 takes two steps,
    // while asking for 2 starts over and takes two from the beginning.
    json::Value at(std::int32_t n) {
        if (n < index) {
            it = range.begin();
            index = 0;
        }
        for (; index < n; ++index)
            ++it;
        return *it;
    }

    // Declared before it, because members are initialised in this order and the iterator is taken
    // from range.
    json::Elements range;
    json::Elements::iterator it;
    std::int32_t index = 0;
};

TResultSet::TResultSet(TDB* DB) : FDB(DB) {}

TResultSet::TResultSet(const std::optional<json::Value>& Response) {
    LoadData(Response);
}

// Defined here, where TRows is a complete type, as destroying the pointer that owns it requires.
TResultSet::~TResultSet() = default;

// Sends no request. The time-out of ten minutes is set on DB itself, so it also holds for later
// requests through that client.
std::unique_ptr<TResultSet> TResultSet::CreateLoaded(TDB& DB) {
    DB.TimeOut = 600000;
    return std::unique_ptr<TResultSet>(new TResultSet(&DB));
}

// Clears the old rows first, so that an empty, unsuccessful or malformed reply leaves none of them
// behind. FResponse keeps the new reply in each case, and Load reads success from it.
void TResultSet::LoadData(const std::optional<json::Value>& Response) {
    FRecNo = -1;
    FResponse = Response;
    FRows.reset();
    FCount = 0;
    FAttributes.clear();
    if (TDB::IsEmptyJSON(Response))
        return;
    if (!Response->at("success").asBoolean())
        return;
    const json::Value data = Response->at("data");
    if (!data.isObject())
        throw json::unsupportedConversion(json::kindName(data.kind()), "object");
    std::optional<json::Value> rows;
    // Without a ModelName, the first member of data is taken as the rows; a data object with no
    // members throws.
    if (!ModelName.empty()) {
        rows = data.at(ModelName);
    } else {
        const json::Members members = data.members();
        const auto first = members.begin();
        if (first == members.end())
            throw outOfRange();
        rows = (*first).value;
    }
    if (!rows->isArray())
        throw json::unsupportedConversion(json::kindName(rows->kind()), "array");
    const std::size_t count = rows->size();
    // Record numbers are 32 bits wide, so a longer array is refused before the count is narrowed.
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw outOfRange();
    FRows = std::make_unique<TRows>(*rows);
    FCount = static_cast<std::int32_t>(count);
    // Column names come from the first row alone, so an empty array leaves FAttributes empty.
    if (FCount > 0)
        for (const json::Member m : FRows->at(0).members())
            FAttributes.emplace_back(m.name);
}

// A successful reply gives true even when it has no rows.
bool TResultSet::Load(const std::optional<json::Value>& Reply) {
    LoadData(Reply);
    return !TDB::IsEmptyJSON(FResponse) && FResponse->at("success").asBoolean();
}

bool TResultSet::Get(const std::string& Route, lumeto::http::Observer* Observer) {
    if (!FDB)
        return false;
    try {
        return Load(FDB->Get(Route, true, Observer));
    } catch (const std::exception&) {
        // Reached when the request or the reading of its reply throws. An empty or unsuccessful
        // reply returns false from Load without this mark.
        FDB->FOutcome.RowsMissing = true;
        return false;
    }
}

// Works like Get, but a failure leaves no mark in the client's outcome here.
bool TResultSet::Options(const std::string& Route) {
    try {
        return FDB && Load(FDB->Options(Route, true));
    } catch (const std::exception&) {
        return false;
    }
}

// Record numbers count from 1, the cursor from 0. Loading leaves FRecNo at -1, so the first access
// moves it to record 1, where it stays. An empty set, 0 or a number past FCount throws.
json::Value TResultSet::Row() {
    if (FRecNo < 0 && FCount > 0)
        FRecNo = 1;
    if (FRecNo < 1 || FRecNo > FCount)
        throw outOfRange();
    return FRows->at(FRecNo - 1);
}

// Goes through Row, so reading a field right after loading also moves the set to its first record.
TValue TResultSet::FieldByName(const std::string& FieldName) {
    return TValue(Row(), FieldName);
}

} // namespace velmora
