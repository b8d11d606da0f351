#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumeto::resources {

enum class ColumnType { Integer, Text, Date, DateTime, Decimal };

struct DetailColumn {
    std::string_view name; // column (table field) name, e.g. "Fabricante"
    ColumnType type;
    int size;                       // characters for Text, 0 otherwise
    std::string_view member;        // JSON member of the row, e.g. "fabricante"
    std::string_view title;         // grid title (the name unless the layout gives one)
    std::string_view displayFormat; // e.g. "##,##0.00"; empty for none
};

// How the total label of a kind is computed.
enum class TotalRule {
    Sum,     // "Total: " + sum of totalMember over the rows
    SumTwo,  // "Total Lucro: " + sum of totalMember + " | Total Venda: " + sum of secondMember
    LastRow, // "Total: " + the totalMember column of the last row posted
};

struct DetailKind {
    int number;               // 1..22, the order in which kinds are compared
    std::string_view name;    // "BalFaturamento"; lower-cased it is route segment and reply member
    std::string_view segment; // "balfaturamento"
    std::string_view title;   // window title, e.g. "Faturamento"
    std::span<const DetailColumn> columns;
    TotalRule rule;
    std::string_view totalMember;  // JSON member summed (or read from the last row)
    std::string_view secondMember; // SumTwo only
    bool attachWhenEmpty;          // BalFaturamento: an empty reply still attaches the table
};

// The 22 kinds in comparison order.
std::span<const DetailKind> detailKinds();

// The kind whose segment equals name lower-cased (ASCII letters only); nullptr when none.
const DetailKind* findDetailKind(std::string_view name);

// The route a detail load sends for these inputs (the kind lower-cased).
std::string detailRoute(std::string_view kind, std::string_view store, std::string_view date1,
                        std::string_view date2);

} // namespace lumeto::resources
