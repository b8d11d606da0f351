#pragma once

#include "platform/json/JsonNode.h"

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto::detail {

class DetailSession;

// A command line that does not describe a filter or a sort.
class ScriptError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// FIELD:MODE:VALUE[:VALUE2]; the second value only for the two "Está entre"
// modes, so other values may hold ':'.
struct WhereClause {
    std::string field;
    int mode = 0;
    std::string value1;
    std::string value2;
};
WhereClause parseWhere(std::string_view text);

// FIELD or FIELD:D.
struct SortClause {
    std::string field;
    bool descending = false;
};
SortClause parseSort(std::string_view text);

// The filter the column's menu item and the box would apply: the column by
// name (case ignored), a mode its menu offers, the values as the box takes
// them (letters in capitals; dates written as the short date). Throws
// ScriptError for what the menus do not offer, FilterInputError for what the
// filter refuses.
void applyWhere(DetailSession& session, const WhereClause& where);
// The column's ascending or descending sort item.
void applySort(DetailSession& session, const SortClause& sort);

// What the window shows for the session: {"title", "columns": [{"name",
// "title"}], "rows": [[cell text as the grid shows it]], "total", "filter",
// "caption"}. `title` is the window's title.
json::Node detailSnapshot(const DetailSession& session, std::string_view title);
// The same text as detailSnapshot(...).toJson(Utf8), written to out a row at
// a time, so a large table is never held a second time as text or nodes.
// False when out fails.
bool writeDetailSnapshot(const DetailSession& session, std::string_view title, std::ostream& out);

} // namespace lumeto::detail
