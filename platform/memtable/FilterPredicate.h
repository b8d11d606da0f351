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

// A filter text compiled as the parts its own level joins with "and", kept
// so that the text with " and <more>" added reads and compiles only the
// addition: filters added one after another cost in proportion to their
// number, not to the square of the text.
struct FilterProgram {
    std::vector<std::shared_ptr<const Predicate>> parts; // every one must pass
    int characters = 0;                                  // the text's length in characters
    bool joinsWithOr = false; // an addition would bind to its last "or" part
};

// The program of text. When previous is the program of previousText, and
// text is previousText + " and " + more, only more is read. FilterError as
// parseFilter and compileFilter, positions counted in the whole text.
FilterProgram compileProgram(std::string_view text, const FilterProgram* previous,
                             std::string_view previousText, const std::vector<Column>& cols,
                             const std::function<int(std::string_view)>& fieldIndex,
                             const FormatSettings& fs);

// The predicate of a program; nullptr keeps all rows.
std::unique_ptr<Predicate> programPredicate(const FilterProgram& program);

} // namespace lumeto::memtable::detail
