#include "velmora/Velmora.View.h"

#include "velmora/Velmora.Errors.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace velmora {

namespace json = lumeto::json;
namespace memtable = lumeto::memtable;

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(std::string_view s, std::size_t at, std::string_view pattern) {
    if (s.size() - at < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (lowerAscii(s[at + i]) != lowerAscii(pattern[i]))
            return false;
    return true;
}

// Every occurrence, left to right; the inserted text is not searched again.
std::string replaceIgnoringCase(const std::string& s, std::string_view pattern,
                                std::string_view value) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (startsWithIgnoringCase(s, i, pattern)) {
            out += value;
            i += pattern.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

bool isBlank(std::string_view s) {
    for (const char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A name that the path lookup reads as one member name.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.find_first_of(".[") == std::string_view::npos;
}

} // namespace

TVelmoraView::TVelmoraView() = default;

TVelmoraView::TVelmoraView(std::vector<memtable::FieldDef> fields) : MemTable(std::move(fields)) {}

std::string TVelmoraView::Route() const {
    std::string route = Params.ParamByName("route").AsString();
    for (int i = 0; i < Params.Count(); ++i) {
        const TParam& p = Params[i];
        if (!p.IsNull())
            route = replaceIgnoringCase(route, ":" + p.Name, p.AsString());
    }
    if (!isBlank(QueryParams))
        route += "?" + QueryParams;
    return route;
}

void TVelmoraView::Clear() {
    for (int i = 0; i < Params.Count(); ++i)
        if (Params[i].Name != "route")
            Params[i].Clear();
}

void TVelmoraView::Reload(lumeto::http::Observer* Observer) {
    bool suspended = false;
    const auto finish = [&] {
        try {
            if (active())
                first();
        } catch (...) {
            if (suspended)
                enableControls();
            throw;
        }
        if (suspended)
            enableControls();
    };
    try {
        if (!Connection)
            throw Exception("EComponentError", "A visão não tem conexão definida");
        if (!Connection->Connected())
            Connection->SetConnected(true, Observer);
        if (!active())
            open();
        const std::string route = Route();
        const std::unique_ptr<TResultSet> result = TResultSet::CreateLoaded(*Connection->DB());
        result->ModelName = ModelResponse;
        if (result->Get(route, Observer)) {
            emptyDataSet();
            if (!result->Attributes().empty()) {
                disableControls();
                suspended = true;
                CopyRows(*result);
            }
        }
    } catch (...) {
        // A half-copied row is no record of the reply: drop it rather than
        // let the move to the first row post it.
        if (active() && (state() == State::Insert || state() == State::Edit))
            cancel();
        finish();
        throw;
    }
    finish();
}

void TVelmoraView::CopyRows(TResultSet& Result) {
    const std::vector<std::string>& attributes = Result.Attributes();
    const std::size_t n = attributes.size();
    // Field of each attribute, resolved when first needed so that a missing
    // one fails at the point of the copy where it is met.
    constexpr int kUnresolved = -2;
    std::vector<int> fields(n, kUnresolved);

    // Rows usually repeat the first row's member order; while they do, each
    // value is the next member, without a lookup by name. Names that the
    // path lookup would split, or repeated names, always go by lookup.
    bool positional = true;
    {
        std::unordered_set<std::string_view> seen;
        for (const std::string& a : attributes)
            if (!isPlainName(a) || !seen.insert(a).second)
                positional = false;
    }

    while (!Result.Eof()) {
        const json::Value row = Result.Row();
        append();
        const json::Members members = row.members();
        auto it = members.begin();
        const auto end = members.end();
        bool aligned = positional;
        for (std::size_t i = 0; i < n; ++i) {
            std::optional<json::Value> value;
            if (aligned && it != end) {
                json::Member m = *it;
                ++it;
                if (m.name == attributes[i])
                    value = std::move(m.value);
                else
                    aligned = false; // a later member of this name may not be the first one
            }
            if (!value)
                value = row.path(attributes[i]);
            if (fields[i] == kUnresolved) {
                fields[i] = fieldIndex(attributes[i]);
                if (fields[i] < 0)
                    throw memtable::FieldNotFound(attributes[i]);
            }
            Assign(fields[i], *value);
        }
        post();
        Result.Next();
    }
}

void TVelmoraView::Assign(int Field, const json::Value& Value) {
    if (Value.kind() == json::Kind::Number) {
        const memtable::FieldType type = fieldDef(Field).type;
        if (type == memtable::FieldType::Float) {
            setFloat(Field, Value.asDouble());
            return;
        }
        if (type == memtable::FieldType::Integer) {
            const double d = Value.asDouble();
            if (d >= std::numeric_limits<std::int32_t>::min() &&
                d <= std::numeric_limits<std::int32_t>::max() && d == std::trunc(d)) {
                setInteger(Field, static_cast<std::int32_t>(d));
                return;
            }
        }
    }
    setAsString(Field, Value.asString());
}

} // namespace velmora
