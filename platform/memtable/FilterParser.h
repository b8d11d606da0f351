#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumeto::memtable::detail {

enum class CompareOp { Eq, Ne, Gt, Ge, Lt, Le };

struct Operand {
    enum Kind { Field, Number, Text } kind = Field;
    std::string text; // field name, the number as written, or the unquoted text
    double number = 0;
    int position = 0;   // 1-based character position in the expression
    bool upper = false; // upper(Field): the field's text in capitals (TextCase.h)
};

// The parsed form of a filter expression, before it is bound to fields.
// A chain of "and" or "or" hangs on the left: a long one is taken apart in a
// loop here and walked in loops elsewhere, never by recursion.
struct FilterNode {
    enum Kind { And, Or, Not, Compare, Between, Like, NotLike, IsNull, IsNotNull } kind = And;
    CompareOp op = CompareOp::Eq;
    Operand lhs, a, b; // lhs op a; lhs between a and b; lhs like a
    std::unique_ptr<FilterNode> left, right;
    int position = 0;
    bool grouped = false; // written in parentheses

    FilterNode() = default;
    FilterNode(const FilterNode&) = delete;
    FilterNode& operator=(const FilterNode&) = delete;
    ~FilterNode();
};

// The longest expression read, in bytes: far more than any run of filters a
// user adds, and a text beyond it is refused before it is read.
inline constexpr std::size_t kMaxFilterBytes = 512 * 1024;

// Parses the expression; FilterError names what is wrong and where. An
// expression of blanks only gives nullptr: every row passes. Numbers take
// '.' or the given decimal separator. Positions count from firstPosition.
std::unique_ptr<FilterNode> parseFilter(std::string_view expression, char decimalSeparator,
                                        int firstPosition = 1);

// Whether the expression's own level (outside parentheses) joins with "or":
// then "expression and more" does not keep the expression whole.
bool joinsWithOr(const FilterNode* root);

} // namespace lumeto::memtable::detail
