#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/memtable/Column.h"
#include "platform/memtable/FilterParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lumeto::memtable::detail {

// A compiled filter: keeps the rows of `in` that pass, in their order.
class Predicate {
public:
    virtual ~Predicate() = default;
    virtual void select(const std::vector<Column>& cols, const std::vector<std::uint32_t>& in,
                        std::vector<std::uint32_t>& out) const = 0;
};

// Binds a parsed filter to the columns: field names (found through
// fieldIndex, -1 when none), value types and literals are checked here, so a
// compiled predicate cannot fail. FilterError otherwise. nullptr keeps all rows.
std::unique_ptr<Predicate> compileFilter(const FilterNode* root, const std::vector<Column>& cols,
                                         const std::function<int(std::string_view)>& fieldIndex,
                                         const FormatSettings& fs);

} // namespace lumeto::memtable::detail
