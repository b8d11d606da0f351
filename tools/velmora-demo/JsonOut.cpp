#include "tools/velmora-demo/JsonOut.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumeto::demo {

namespace {

void appendEscape(std::string& out, unsigned unit) {
    static constexpr char hex[] = "0123456789abcdef";
    char e[6] = {'\\',          'u', hex[unit >> 12 & 15], hex[unit >> 8 & 15], hex[unit >> 4 & 15],
                 hex[unit & 15]};
    out.append(e, 6);
}

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid input gives U+FFFD.
unsigned decodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    unsigned cp = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    i += len;
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0xFFFD;
    return cp;
}

} // namespace

JsonOut& JsonOut::string(std::string_view utf8) {
    buf_ += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const unsigned cp = decodeUtf8(utf8, i);
            if (cp >= 0x10000) {
                appendEscape(buf_, 0xD800 + ((cp - 0x10000) >> 10));
                appendEscape(buf_, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                appendEscape(buf_, cp);
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            buf_ += "\\\"";
            break;
        case '\\':
            buf_ += "\\\\";
            break;
        case '/':
            buf_ += "\\/";
            break;
        case '\n':
            buf_ += "\\n";
            break;
        case '\r':
            buf_ += "\\r";
            break;
        case '\t':
            buf_ += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                appendEscape(buf_, c);
            else
                buf_ += static_cast<char>(c);
        }
    }
    buf_ += '"';
    return *this;
}

JsonOut& JsonOut::key(std::string_view name) {
    string(name);
    buf_ += ':';
    return *this;
}

JsonOut& JsonOut::integer(std::int64_t value) {
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, value);
    buf_.append(tmp, end);
    return *this;
}

JsonOut& JsonOut::cents(std::int64_t value) {
    if (value < 0)
        buf_ += '-';
    const std::uint64_t abs = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, abs / 100);
    buf_.append(tmp, end);
    const unsigned frac = static_cast<unsigned>(abs % 100);
    buf_ += '.';
    buf_ += static_cast<char>('0' + frac / 10);
    buf_ += static_cast<char>('0' + frac % 10);
    return *this;
}

JsonOut& JsonOut::number(double value, int decimals) {
    if (!std::isfinite(value))
        value = 0;
    char tmp[64];
    const int n = std::snprintf(tmp, sizeof tmp, "%.*f", decimals, value);
    // "-0.00" reads as zero, but a service would not write the sign.
    std::string_view text(tmp, static_cast<std::size_t>(n));
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
        text.remove_prefix(1);
    buf_.append(text);
    return *this;
}

} // namespace lumeto::demo
