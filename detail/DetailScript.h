#pragma once

#include "platform/json/JsonNode.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto::detail {

class TfrmLocalizarPedido;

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

// Does what the user does in the window: a click on the column's title, the
// mode's item of its menu, the values typed into the box (letters become
// capitals; dates typed as the short date), then "Ok". Throws what the
// window reports.
void applyWhere(TfrmLocalizarPedido& window, const WhereClause& where);
// A click on the column's title and the menu's ascending or descending item.
void applySort(TfrmLocalizarPedido& window, const SortClause& sort);

// What the window shows: {"title", "columns": [{"name", "title"}], "rows":
// [[cell text as the grid shows it]], "total", "filter", "caption"}.
json::Node detailSnapshot(const TfrmLocalizarPedido& window);

} // namespace lumeto::detail
