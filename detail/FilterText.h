#pragma once

#include "platform/format/FormatSettings.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto::detail {

// The inputs of the filter box, in the order a mode puts the focus in them.
enum class FilterInput { Edit1, Edit2, Edit3, Data1, Data2 };

// The column menus by the column's type.
enum class FilterMenu { Numero, Data, String };

struct FilterModeInfo {
    int mode;                            // 0..16
    FilterMenu menu;                     // the menu whose filter submenu holds it
    std::string_view item;               // the menu item's object name
    std::string_view caption;            // the menu item's caption
    std::string_view operatorText;       // what the prompt shows after the column name
    std::string_view phrase;             // what the caption says between name and value
    std::span<const FilterInput> inputs; // shown, focus in the first
};

// The 17 modes in order; filterMode(m) is modes()[m].
std::span<const FilterModeInfo> filterModes();
const FilterModeInfo& filterMode(int mode); // std::out_of_range outside 0..16

// A typed value that cannot be put into the expression, e.g. a letter where a
// number goes. The message is for the user.
class FilterInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What was typed or picked in the filter box.
struct FilterValues {
    std::string edit1, edit2, edit3;
    DateDays data1 = 0, data2 = 0;
};

// x in single quotes, every quote inside doubled.
std::string quoted(std::string_view x);

// The expression of a mode for the column `field`. Numbers must be numbers as
// the user writes them in the settings (FilterInputError otherwise) and are
// written with '.' and no grouping; text and dates go in quotes, so nothing
// typed changes the shape of the expression. Dates are written in the short
// date. Text modes compare the column's capitals with the value's, so letter
// case does not count.
std::string filterExpression(int mode, std::string_view field, const FilterValues& values,
                             const FormatSettings& fs);

// The filter in force joined with a new condition by " and ".
std::string joinFilter(std::string_view current, std::string_view condition);

// The caption of one filter in capitals: "NOME CONTÉM 'CAIXA'", "VALOR É MENOR
// QUE 500", "DATA ESTÁ ENTRE 01/03/2019 E 15/03/2019". Numbers as typed.
std::string stepCaption(int mode, std::string_view field, const FilterValues& values,
                        const FormatSettings& fs);

} // namespace lumeto::detail
