#pragma once

#include "platform/memtable/Column.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace lumeto::memtable::detail {

struct SortKey {
    int field = 0;
    bool descending = false;
};

// "Name", "Name:D" (descending), "Name:A", several joined by ';'. FieldNotFound
// for an unknown name, TableError for an unknown option or an empty name.
std::vector<SortKey> parseOrdering(std::string_view names,
                                   const std::function<int(std::string_view)>& fieldIndex);

// Stable sort of rows by the keys: nulls first ascending, last descending.
void sortRows(const std::vector<Column>& cols, const std::vector<SortKey>& keys,
              std::vector<std::uint32_t>& rows);

} // namespace lumeto::memtable::detail
