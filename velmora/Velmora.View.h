#pragma once

#include "platform/memtable/MemTable.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.Params.h"

#include <string>
#include <vector>

namespace velmora {

// An in-memory table that fills itself from one route of the service. The
// route comes from the template in the parameter "route", each ":name" being
// replaced by the value of the parameter of that name (plain text, case
// ignored, in parameter order), plus "?" QueryParams when that is not blank.
// Opening, closing and filtering are the table's own and fetch nothing.
class TVelmoraView : public lumeto::memtable::MemTable {
public:
    TVelmoraView();
    explicit TVelmoraView(std::vector<lumeto::memtable::FieldDef> fields);

    TVelmoraConnection* Connection = nullptr; // not owned
    // Member of "data" holding the rows; empty takes the first one.
    std::string ModelResponse;
    TParams Params;
    std::string QueryParams; // without the "?"

    // The route Reload sends; "Parameter 'route' not found" without one.
    std::string Route() const;

    // Connects first when not connected, fetches the route and replaces the
    // rows, each member of each row going to the field of that name (case
    // ignored); a field the row has no member for is null in that row. A
    // JSON number goes into a numeric field as the number itself; any other
    // value goes through the field's text setter, so text reads with the
    // user's locale. A failed fetch keeps the old rows silently. A member of
    // the first row without a field ("Field '%s' not found") or a value the
    // field cannot take fail after the rows already copied; the unfinished
    // row is dropped.
    // Whatever happens, the table ends on its first row with its controls
    // enabled again. The observer watches each request of the reload, the
    // connection test included; what the load came to is then
    // Connection->DB()->LastOutcome().
    void Reload(lumeto::http::Observer* Observer = nullptr);
    // Replaces the rows with those of a reply in hand, as Reload copies a
    // fetched one; nothing is sent.
    void LoadRows(TResultSet& Result);

    // Sets every parameter but the one named exactly "route" to null.
    void Clear();

    // Whether the current row lacks a member that other rows of the last
    // reply carry: its field is null because nothing was sent, not because
    // the service sent null or zero. False without a current row.
    bool MemberMissing(int Field) const;
    // The fields of the current row that MemberMissing names, in field order.
    std::vector<std::string> MissingMembers() const;

private:
    // Runs a load of rows with the table's controls restored and the table on
    // its first row whatever happens.
    void Fill(lumeto::json::FunctionRef<void(bool& Suspended)> Load);
    void ReplaceRows(TResultSet& Result, bool& Suspended);
    void CopyRows(TResultSet& Result);
    // Per row in posting order, the fields it lacks (empty for most).
    std::vector<std::vector<int>> FMissing;
    void Assign(int Field, const lumeto::json::Value& Value);
};

} // namespace velmora
