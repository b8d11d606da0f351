/*
 * Holds the table of filter modes and turns a mode, a column and the typed values into two texts:
 * the expression for the table and the caption for the user. Both look the mode up through
 * filterMode, so a mode outside the table throws before anything is built. Typed numbers go
 * through number and plainNumber, which check them against the settings and rewrite them for the
 * expression; text and dates go through quoted. The caption keeps numbers as typed, apart from
 * outer blanks, and checks nothing, so filterExpression has to run first to reject bad input.
 */
#include "detail/FilterText.h"
#include "platform/format/Text.h"
#include "platform/memtable/TextCase.h"

#include <array>
#include <charconv>
#include <optional>

namespace lumeto::detail {

namespace {

using In = FilterInput;
// The entries of kModes keep spans into these arrays, so they must live as long as the table does.
constexpr std::array<In, 1> kEdit1{In::Edit1};
constexpr std::array<In, 2> kEdit23{In::Edit2, In::Edit3};
constexpr std::array<In, 1> kData1{In::Data1};
constexpr std::array<In, 2> kData12{In::Data1, In::Data2};

constexpr auto N = FilterMenu::Numero;
constexpr auto D = FilterMenu::Data;
constexpr auto S = FilterMenu::String;

// Modes 0 and 1 show the item's own caption, ellipsis included.
constexpr std::array<FilterModeInfo, 17> kModes{{
    {0, N, "Iguala1", "É Igual a...", "É Igual a...", "É IGUAL A", kEdit1},
    {1, N, "Diferentede1", "É Diferente de ...", "É Diferente de ...", "É DIFERENTE DE", kEdit1},
    {2, N, "N4", "É Maior do que...", "É Maior do que", "É MAIOR QUE", kEdit1},
    {3, N, "MaiorouIguala1", "É Maior ou Igual a...", "É Maior ou Igual a", "É MAIOR OU IGUAL A",
     kEdit1},
    {4, N, "Menordoque1", "É Menor do que...", "É Menor do que", "É MENOR QUE", kEdit1},
    {5, N, "MenorouIguala1", "É Menor ou Igual a...", "É Menor ou Igual a", "É MENOR OU IGUAL A",
     kEdit1},
    {6, N, "EstEntre1", "Está entre...", "Está entre", "ESTÁ ENTRE", kEdit23},
    {7, D, "MenuItem7", "É Igual a...", "É Igual a", "É IGUAL A", kData1},
    {8, D, "MenuItem10", "Antes de ...", "Antes de", "É ANTERIOR A", kData1},
    {9, D, "MenuItem11", "Depois de...", "Depois de", "É POSTERIOR A", kData1},
    {10, D, "MenuItem16", "Está entre...", "Está entre", "ESTÁ ENTRE", kData12},
    {11, S, "MenuItem18", "É Igual a...", "É Igual", "É IGUAL A", kEdit1},
    {12, S, "MenuItem20", "É Diferente de...", "É Diferente de", "É DIFERENTE DE", kEdit1},
    {13, S, "MenuItem21", "Começa com...", "Começa com", "COMEÇA COM", kEdit1},
    {14, S, "MenuItem22", "Termina com...", "Termina com", "TERMINA COM", kEdit1},
    {15, S, "Contm1", "Contém...", "Contém", "CONTÉM", kEdit1},
    {16, S, "NoContm1", "Não Contém...", "Não contém", "NÃO CONTÉM", kEdit1},
}};

using ::lumeto::memtable::upperCase;
using ::lumeto::text::trim;

// Accepts plain ASCII digits only, whatever the locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number as the user writes it in the settings: an optional minus, digits
// grouped by threes with the thousand separator (or not grouped at all), the
// decimal separator and more digits, an optional exponent. Written back for
// the filter language with '.' and no grouping; nullopt when it is no number.
std::optional<std::string> plainNumber(std::string_view t, const FormatSettings& fs) {
    // With '.' for thousands and ',' for decimals, "1.234,5" passes the whole part as group 1,
    // then group 234, and leaves out as "1234.5".
    std::string out;
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        out += t[i++];
    // The whole part, groups checked as they close.
    std::size_t group = 0;
    bool grouped = false;
    bool any = false;
    // Stops at the first character that is neither digit nor usable thousand separator. If both
    // separators are the same character it counts as the decimal one, and '\0' means there is no
    // grouping.
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (isDigit(c)) {
            out += c;
            ++group;
            any = true;
        } else if (fs.thousandSeparator != '\0' && c == fs.thousandSeparator &&
                   c != fs.decimalSeparator) {
            // The first group holds one to three digits, every later one three.
            if (group == 0 || (grouped ? group != 3 : group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    // The last group has no separator after it to check it, so it is checked here: "1.23" fails
    // with a group of 2. The any flag rejects input without whole digits, such as "-" or ",5".
    if (!any || (grouped && group != 3))
        return std::nullopt;
    if (i < t.size() && t[i] == fs.decimalSeparator) {
        out += '.';
        ++i;
        const std::size_t start = i;
        while (i < t.size() && isDigit(t[i]))
            out += t[i++];
        // A decimal separator needs a digit after it, so "5," is no number.
        if (i == start)
            return std::nullopt;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        out += t[i++];
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            out += t[i++];
        const std::size_t start = i;
        while (i < t.size() && isDigit(t[i]))
            out += t[i++];
        // The same holds for the exponent: "1e" and "1e-" are refused.
        if (i == start)
            return std::nullopt;
    }
    // Whatever is left over, such as the "a" of "12a", makes the whole input invalid.
    if (i != t.size())
        return std::nullopt;
    // Beyond a double's range the filter could not read it either.
    double value = 0;
    // Reading out[0] is valid because at least one digit was copied by now. The sign is skipped,
    // as it has no bearing on the range.
    const char* b = out.data() + (out[0] == '-' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(b, out.data() + out.size(), value);
    // "1e999" has the right form but ends here with a range error.
    if (ec != std::errc() || ptr != out.data() + out.size())
        return std::nullopt;
    return out;
}

// Outer blanks are dropped first, so input of blanks alone gets the message asking for a number,
// not the one about an invalid number.
std::string number(std::string_view typed, std::string_view field, const FormatSettings& fs) {
    const std::string_view t = trim(typed);
    if (t.empty())
        throw FilterInputError("Informe um número para filtrar " + std::string(field) + ".");
    auto plain = plainNumber(t, fs);
    if (!plain)
        throw FilterInputError("'" + std::string(t) + "' não é um número válido para filtrar " +
                               std::string(field) + ".");
    return *std::move(plain);
}

} // namespace

std::span<const FilterModeInfo> filterModes() {
    return kModes;
}

// The mode is used as the index, so an entry's position in kModes must equal its mode number.
const FilterModeInfo& filterMode(int mode) {
    if (mode < 0 || mode >= static_cast<int>(kModes.size()))
        throw std::out_of_range("filter mode " + std::to_string(mode));
    return kModes[static_cast<std::size_t>(mode)];
}

// D'OURO becomes 'D''OURO', and an empty text becomes ''.
std::string quoted(std::string_view x) {
    std::string out = "'";
    for (char c : x) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// Each condition comes in its own brackets, which keeps it whole when joinFilter puts " and "
// between several, including the "and" inside a between.
std::string filterExpression(int mode, std::string_view field, const FilterValues& v,
                             const FormatSettings& fs) {
    const std::string f(field);
    switch (filterMode(mode).mode) {
    case 0:
        return "(" + f + "=" + number(v.edit1, field, fs) + ")";
    case 1:
        return "(" + f + "<>" + number(v.edit1, field, fs) + ")";
    case 2:
        return "(" + f + ">" + number(v.edit1, field, fs) + ")";
    case 3:
        return "(" + f + ">=" + number(v.edit1, field, fs) + ")";
    case 4:
        return "(" + f + "<" + number(v.edit1, field, fs) + ")";
    case 5:
        return "(" + f + "<=" + number(v.edit1, field, fs) + ")";
    case 6:
        // With 10 and 20 typed for VALOR this gives "(VALOR between 10 and 20)". The bounds go in
        // as typed, in that order, without being compared.
        return "(" + f + " between " + number(v.edit2, field, fs) + " and " +
               number(v.edit3, field, fs) + ")";
    case 7:
        return "(" + f + " = " + quoted(fs.formatDate(v.data1)) + ")";
    case 8:
        return "(" + f + " < " + quoted(fs.formatDate(v.data1)) + ")";
    case 9:
        return "(" + f + " > " + quoted(fs.formatDate(v.data1)) + ")";
    case 10:
        return "(" + f + " between " + quoted(fs.formatDate(v.data1)) + " and " +
               quoted(fs.formatDate(v.data2)) + ")";
    case 11:
        // The capitals are made before the quoting, on both sides of the comparison. Text is not
        // trimmed, so blanks typed at either end take part.
        return "(upper(" + f + ") = " + quoted(upperCase(v.edit1)) + ")";
    case 12:
        return "(upper(" + f + ") <> " + quoted(upperCase(v.edit1)) + ")";
    case 13:
        // The '%' is added before the quoting so that it ends up inside the quotes: "cai" gives
        // 'CAI%'.
        return "(upper(" + f + ") like " + quoted(upperCase(v.edit1) + "%") + ")";
    case 14:
        return "(upper(" + f + ") like " + quoted("%" + upperCase(v.edit1)) + ")";
    case 15:
        return "(upper(" + f + ") like " + quoted("%" + upperCase(v.edit1) + "%") + ")";
    // Only mode 16 gets here, since filterMode has already thrown for numbers outside the table.
    default:
        return "(upper(" + f + ") not like " + quoted("%" + upperCase(v.edit1) + "%") + ")";
    }
}

// The first condition stands alone; a leading " and " would not make an expression.
std::string joinFilter(std::string_view current, std::string_view condition) {
    if (current.empty())
        return std::string(condition);
    return std::string(current) + " and " + std::string(condition);
}

std::string stepCaption(int mode, std::string_view field, const FilterValues& v,
                        const FormatSettings& fs) {
    const FilterModeInfo& info = filterMode(mode);
    std::string out = upperCase(field) + " " + std::string(info.phrase) + " ";
    // Edit1 serves both number and text modes, so the menu decides how it is shown: text in quotes
    // and capitals with its blanks, a number trimmed and without quotes.
    auto value = [&](FilterInput which) -> std::string {
        switch (which) {
        case FilterInput::Edit1:
            return info.menu == FilterMenu::String ? "'" + upperCase(v.edit1) + "'"
                                                   : std::string(trim(v.edit1));
        case FilterInput::Edit2:
            return std::string(trim(v.edit2));
        case FilterInput::Edit3:
            return std::string(trim(v.edit3));
        case FilterInput::Data1:
            return fs.formatDate(v.data1);
        case FilterInput::Data2:
            return fs.formatDate(v.data2);
        }
        // Reached only by a value that is none of the enumerators.
        return {};
    };
    // Relies on every mode having one or two inputs. Mode 6 on "valor" with 10 and 20 gives "VALOR
    // ESTÁ ENTRE 10 E 20".
    out += value(info.inputs.front());
    if (info.inputs.size() == 2)
        out += " E " + value(info.inputs[1]);
    return out;
}

} // namespace lumeto::detail
