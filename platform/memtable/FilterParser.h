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
struct FilterNode {
    enum Kind { And, Or, Not, Compare, Between, Like, NotLike, IsNull, IsNotNull } kind = And;
    CompareOp op = CompareOp::Eq;
    Operand lhs, a, b; // lhs op a; lhs between a and b; lhs like a
    std::unique_ptr<FilterNode> left, right;
    int position = 0;
};

// Parses the expression; FilterError names what is wrong and where. An
// expression of blanks only gives nullptr: every row passes. Numbers take
// '.' or the given decimal separator.
std::unique_ptr<FilterNode> parseFilter(std::string_view expression, char decimalSeparator);

// 1-based character position of a byte offset in UTF-8 text.
int characterPosition(std::string_view text, std::size_t byteOffset);

} // namespace lumeto::memtable::detail
