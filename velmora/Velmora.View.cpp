#include "velmora/Velmora.View.h"
#include "velmora/Velmora.FieldValue.h"

#include "platform/format/Text.h"
#include "velmora/Velmora.Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace json = lumeto::json;
namespace memtable = lumeto::memtable;

namespace {

// Every occurrence, left to right; the inserted text is not searched again.
std::string replaceIgnoringCase(const std::string& s, std::string_view pattern,
                                std::string_view value) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (lumeto::text::startsWithIgnoringCase(std::string_view(s).substr(i), pattern)) {
            out += value;
            i += pattern.size();
        } else {
            out += s[i++];
        }
    }
    return out;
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
    if (!lumeto::text::isBlank(QueryParams))
        route += "?" + QueryParams;
    return route;
}

void TVelmoraView::Clear() {
    for (int i = 0; i < Params.Count(); ++i)
        if (Params[i].Name != "route")
            Params[i].Clear();
}

void TVelmoraView::ReplaceRows(TResultSet& Result, bool& Suspended) {
    emptyDataSet();
    FMissing.clear();
    if (Result.Count() > 0) {
        disableControls();
        Suspended = true;
        CopyRows(Result);
    }
}

void TVelmoraView::Reload(lumeto::http::Observer* Observer) {
    Fill([&](bool& suspended) {
        if (!Connection)
            throw Exception("EComponentError", "A visão não tem conexão definida");
        if (!Connection->Connected())
            Connection->SetConnected(true, Observer);
        if (!active())
            open();
        const std::string route = Route();
        const std::unique_ptr<TResultSet> result = TResultSet::CreateLoaded(*Connection->DB());
        result->ModelName = ModelResponse;
        if (result->Get(route, Observer))
            ReplaceRows(*result, suspended);
    });
}

void TVelmoraView::LoadRows(TResultSet& Result) {
    Fill([&](bool& suspended) {
        if (!active())
            open();
        ReplaceRows(Result, suspended);
    });
}

void TVelmoraView::Fill(lumeto::json::FunctionRef<void(bool&)> Load) {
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
        Load(suspended);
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
    // Every member goes to the field of its name in whichever row it comes, so
    // a member the first row lacks still reaches its field in the others, and
    // a field a row has no member for stays null in that row alone. The first
    // row's members must all have a field: a reply the table cannot hold is
    // the caller's to see.
    struct Resolved {
        std::string_view name;
        int field = -1;
        bool exact = false; // the member is spelt as the field
    };
    // Per member position, as last resolved: rows usually repeat one member
    // order, so a lookup by name is needed only where it changes.
    std::vector<Resolved> byPosition;
    // Per field, the row that set it and whether by its exact name: a name
    // spelt as the field wins over another spelling, then the first one wins,
    // as a lookup by name finds it.
    struct Set {
        std::int32_t row = 0;
        bool exact = false;
    };
    std::vector<Set> set(static_cast<std::size_t>(fieldCount()));
    // The fields each row set, and those any row set: a row lacking one the
    // others carry tells it as missing rather than as an empty value.
    const auto fields = static_cast<std::size_t>(fieldCount());
    std::vector<std::vector<bool>> rowSet;
    std::vector<bool> anySet(fields, false);

    while (!Result.Eof()) {
        const json::Value row = Result.Row();
        const std::int32_t recNo = Result.RecNo();
        append();
        std::size_t position = 0;
        for (json::Member m : row.members()) {
            if (position == byPosition.size())
                byPosition.emplace_back();
            Resolved& r = byPosition[position++];
            if (r.name != m.name || r.name.data() == nullptr) {
                r.name = m.name;
                r.field = fieldIndex(m.name);
                r.exact = r.field >= 0 && fieldDef(r.field).name == m.name;
            }
            if (r.field < 0) {
                if (recNo == 1)
                    throw memtable::FieldNotFound(std::string(m.name));
                continue;
            }
            Set& done = set[static_cast<std::size_t>(r.field)];
            if (done.row == recNo && (done.exact || !r.exact))
                continue;
            done = {recNo, r.exact};
            Assign(r.field, m.value);
        }
        post();
        std::vector<bool>& mine = rowSet.emplace_back(fields, false);
        for (std::size_t f = 0; f < fields; ++f)
            if (set[f].row == recNo)
                mine[f] = anySet[f] = true;
        Result.Next();
    }
    FMissing.assign(rowSet.size(), {});
    for (std::size_t r = 0; r < rowSet.size(); ++r)
        for (std::size_t f = 0; f < fields; ++f)
            if (anySet[f] && !rowSet[r][f])
                FMissing[r].push_back(static_cast<int>(f));
}

bool TVelmoraView::MemberMissing(int Field) const {
    if (recNo() <= 0)
        return false;
    const auto row = static_cast<std::size_t>(physicalRow(recNo() - 1));
    if (row >= FMissing.size())
        return false;
    const auto& missing = FMissing[row];
    return std::find(missing.begin(), missing.end(), Field) != missing.end();
}

std::vector<std::string> TVelmoraView::MissingMembers() const {
    std::vector<std::string> out;
    if (recNo() <= 0)
        return out;
    const auto row = static_cast<std::size_t>(physicalRow(recNo() - 1));
    if (row < FMissing.size())
        for (const int f : FMissing[row])
            out.push_back(fieldDef(f).name);
    return out;
}

void TVelmoraView::Assign(int Field, const json::Value& Value) {
    std::string scratch;
    setCell(Field, fieldValue(*this, Field, Value.scalar(), scratch));
}

} // namespace velmora
