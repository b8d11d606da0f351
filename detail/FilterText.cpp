#include "detail/FilterText.h"
#include "platform/format/Text.h"

#include <array>
#include <cctype>
#include <charconv>

namespace lumeto::detail {

namespace {

using In = FilterInput;
constexpr std::array<In, 1> kEdit1{In::Edit1};
constexpr std::array<In, 2> kEdit23{In::Edit2, In::Edit3};
constexpr std::array<In, 1> kData1{In::Data1};
constexpr std::array<In, 2> kData12{In::Data1, In::Data2};

constexpr auto N = FilterMenu::Numero;
constexpr auto D = FilterMenu::Data;
constexpr auto S = FilterMenu::String;

// Modes 0 and 1 show the item's own caption, ellipsis included.
constexpr std::array<FilterModeInfo, 17> kModes{{
    {0, N, "Iguala1", "É Igual a...", "É Igual a...", kEdit1},
    {1, N, "Diferentede1", "É Diferente de ...", "É Diferente de ...", kEdit1},
    {2, N, "N4", "É Maior do que...", "É Maior do que", kEdit1},
    {3, N, "MaiorouIguala1", "É Maior ou Igual a...", "É Maior ou Igual a", kEdit1},
    {4, N, "Menordoque1", "É Menor do que...", "É Menor do que", kEdit1},
    {5, N, "MenorouIguala1", "É Menor ou Igual a...", "É Menor ou Igual a", kEdit1},
    {6, N, "EstEntre1", "Está entre...", "Está entre", kEdit23},
    {7, D, "MenuItem7", "É Igual a...", "É Igual a", kData1},
    {8, D, "MenuItem10", "Antes de ...", "Antes de", kData1},
    {9, D, "MenuItem11", "Depois de...", "Depois de", kData1},
    {10, D, "MenuItem16", "Está entre...", "Está entre", kData12},
    {11, S, "MenuItem18", "É Igual a...", "É Igual", kEdit1},
    {12, S, "MenuItem20", "É Diferente de...", "É Diferente de", kEdit1},
    {13, S, "MenuItem21", "Começa com...", "Começa com", kEdit1},
    {14, S, "MenuItem22", "Termina com...", "Termina com", kEdit1},
    {15, S, "Contm1", "Contém...", "Contém", kEdit1},
    {16, S, "NoContm1", "Não Contém...", "Não contém", kEdit1},
}};

using ::lumeto::text::trim;

// A bare number as the filter language reads it: digits, at most one decimal
// separator ('.' or the user's), an optional minus in front and exponent.
std::string number(std::string_view typed, std::string_view field, const FormatSettings& fs) {
    const std::string_view t = trim(typed);
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    bool ok = i < t.size();
    for (; i < t.size() && ok; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if ((c == '.' || c == fs.decimalSeparator) && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            digits = false;
            if (i + 1 < t.size() && (t[i + 1] == '-' || t[i + 1] == '+'))
                ++i;
        } else {
            ok = false;
        }
    }
    if (t.empty())
        throw FilterInputError("Informe um número para filtrar " + std::string(field) + ".");
    // Beyond a double's range the filter could not read it either.
    std::string plain(t);
    for (auto& c : plain)
        if (c == fs.decimalSeparator)
            c = '.';
    double value = 0;
    const bool inRange =
        ok && digits &&
        std::from_chars(plain.data(), plain.data() + plain.size(), value).ec == std::errc();
    if (!inRange)
        throw FilterInputError("'" + std::string(t) + "' não é um número válido para filtrar " +
                               std::string(field) + ".");
    return std::string(t);
}

struct Phrase {
    std::string_view token;
    std::string_view phrase;
    bool word;
};

// Longer tokens first, so that ">=" wins over ">" and "not like" over "like".
constexpr std::array<Phrase, 11> kPhrases{{
    {"<>", " é diferente de ", false},
    {">=", " é maior ou igual a ", false},
    {"<=", " é menor ou Igual a ", false},
    {"=", " é igual a ", false},
    {">", " é maior que ", false},
    {"<", " é menor do que", false},
    {"not like", " não comça nem termina ", true},
    {"between", " está entre ", true},
    {"like", " começa ou termina ", true},
    {"and", " e ", true},
    {"or", " ou ", true},
}};

bool wordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool matchesAt(std::string_view text, std::size_t pos, std::string_view token) {
    if (text.size() - pos < token.size())
        return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != token[i])
            return false;
    return true;
}

} // namespace

std::span<const FilterModeInfo> filterModes() {
    return kModes;
}

const FilterModeInfo& filterMode(int mode) {
    if (mode < 0 || mode >= static_cast<int>(kModes.size()))
        throw std::out_of_range("filter mode " + std::to_string(mode));
    return kModes[static_cast<std::size_t>(mode)];
}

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
        return "(" + f + " = " + quoted(v.edit1) + ")";
    case 12:
        return "(" + f + " <> " + quoted(v.edit1) + ")";
    case 13:
        return "(" + f + " like " + quoted(v.edit1 + "%") + ")";
    case 14:
        return "(" + f + " like " + quoted("%" + v.edit1) + ")";
    case 15:
        return "(" + f + " like " + quoted("%" + v.edit1 + "%") + ")";
    default:
        return "(" + f + " not like " + quoted("%" + v.edit1 + "%") + ")";
    }
}

std::string joinFilter(std::string_view current, std::string_view condition) {
    if (current.empty())
        return std::string(condition);
    return std::string(current) + " and " + std::string(condition);
}

std::string filterCaption(std::string_view e) {
    std::string out;
    out.reserve(e.size() * 2);
    std::size_t i = 0;
    while (i < e.size()) {
        // A quoted value is copied as it stands, doubled quotes included.
        if (e[i] == '\'') {
            std::size_t j = i + 1;
            while (j < e.size()) {
                if (e[j] == '\'' && j + 1 < e.size() && e[j + 1] == '\'')
                    j += 2;
                else if (e[j] == '\'')
                    break;
                else
                    ++j;
            }
            j = j < e.size() ? j + 1 : j;
            out.append(e.substr(i, j - i));
            i = j;
            continue;
        }
        const bool wordStart = i == 0 || !wordChar(e[i - 1]);
        const Phrase* hit = nullptr;
        for (const auto& p : kPhrases) {
            if (p.word && (!wordStart || !matchesAt(e, i, p.token) ||
                           (i + p.token.size() < e.size() && wordChar(e[i + p.token.size()]))))
                continue;
            if (!p.word && !matchesAt(e, i, p.token))
                continue;
            hit = &p;
            break;
        }
        if (hit) {
            out.append(hit->phrase);
            i += hit->token.size();
        } else if (wordChar(e[i])) {
            // The rest of a name or number stays whole: no token inside a word.
            std::size_t j = i;
            while (j < e.size() && wordChar(e[j]))
                ++j;
            out.append(e.substr(i, j - i));
            i = j;
        } else {
            out += e[i++];
        }
    }
    return out;
}

std::string filterPanelCaption(std::string_view caption) {
    std::string out = "FILTRO: ";
    for (char c : caption)
        out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return out;
}

} // namespace lumeto::detail
