#pragma once

#include <span>
#include <string_view>

namespace lumeto::resources {

// Types of the balance record's fields, as the views declare them.
enum class BalanceFieldType { Integer, Text, Time, Float };

struct BalanceField {
    std::string_view name; // wire name and view field name, e.g. "estoqueEntradas"
    BalanceFieldType type;
    int size;        // characters for Text, 0 otherwise
    bool percentage; // a number of per cent rather than an amount
};

// The 236 fields of one balance record in record order: id, cd, data, hora,
// then the 232 figures.
std::span<const BalanceField> balanceFields();

// The field of that name, case ignored; nullptr when there is none.
const BalanceField* findBalanceField(std::string_view name);

} // namespace lumeto::resources
