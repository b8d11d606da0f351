#pragma once

#include <string>
#include <string_view>

// Text helpers for names, codes, keys and routes, which are ASCII. They do
// not look at the C locale: the host program may set any it likes, and
// std::tolower or std::isspace would then change what matches.
namespace lumeto::text {

constexpr bool isSpaceAscii(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isDigitAscii(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isAlphaAscii(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The text without leading and trailing white space.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpaceAscii(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpaceAscii(s.back()))
        s.remove_suffix(1);
    return s;
}

inline bool isBlank(std::string_view s) {
    return trim(s).empty();
}

// A-Z lowered, every other byte kept: accented letters pass unchanged.
inline std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// Equal but for the case of A-Z.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

constexpr bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

} // namespace lumeto::text
