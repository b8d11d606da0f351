#pragma once

#include "detail/FilterText.h"
#include "platform/memtable/FieldDef.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

// The column menu a field's type opens; none for a date-and-time field.
std::optional<FilterMenu> filterMenuFor(memtable::FieldType type);

// What the column commands do to a table, apart from any widget: filters that
// accumulate until cleared, the readable caption of the whole filter, and the
// ordering. The window and the tool both go through it.
class FilterSteps {
public:
    // Builds the mode's condition for `field`, joins it onto the table's filter
    // and applies it. A value that does not fit the mode, or a filter the table
    // refuses, throws FilterInputError and leaves filter and caption as they were.
    void apply(memtable::MemTable& table, int mode, std::string_view field,
               const FilterValues& values);
    // Switches the filter off and empties it and the caption; the ordering stays.
    void clear(memtable::MemTable& table);
    // Orders by the one field, replacing any earlier ordering, and moves to the first row.
    static void sort(memtable::MemTable& table, std::string_view field, bool descending);

    // The filter in force in words, one "(...)" per step joined by " E ";
    // empty when none.
    std::string caption() const;
    // What the bottom panel shows: "FILTRO: " and the caption, or nothing.
    std::string panelCaption() const;

private:
    std::vector<std::string> captions_;
};

} // namespace lumeto::detail
