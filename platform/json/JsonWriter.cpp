#include "platform/json/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace lumeto::json {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    out += kHex[unit >> 12 & 15];
    out += kHex[unit >> 8 & 15];
    out += kHex[unit >> 4 & 15];
    out += kHex[unit & 15];
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t len = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (b(k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

void appendString(std::string& out, std::string_view s, Style style) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '/' && style == Style::Ascii) {
                out += "\\/";
            } else if (c < 32 || (c == 0x7F && style == Style::Utf8)) {
                if (style == Style::Ascii) {
                    appendUnit(out, c);
                } else {
                    switch (c) {
                    case '\n':
                        out += "\\n";
                        break;
                    case '\r':
                        out += "\\r";
                        break;
                    case '\t':
                        out += "\\t";
                        break;
                    case '\b':
                        out += "\\b";
                        break;
                    case '\f':
                        out += "\\f";
                        break;
                    default:
                        appendUnit(out, c);
                    }
                }
            } else {
                out += static_cast<char>(c);
            }
            continue;
        }
        char32_t cp = 0;
        std::size_t len = decodeUtf8(s, i, cp);
        if (len == 0) {
            cp = 0xFFFD;
            len = 1;
        }
        // C1 controls and bidirectional overrides are escaped in text for
        // people too: written raw they would act on a terminal or a window.
        const bool control = (cp >= 0x80 && cp < 0xA0) || cp == 0x061C || cp == 0x200E ||
                             cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                             (cp >= 0x2066 && cp <= 0x2069);
        if (style == Style::Utf8 && !control) {
            if (len > 1 || cp != 0xFFFD)
                out.append(s.substr(i, len));
            else
                out += "\xEF\xBF\xBD";
        } else if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            appendUnit(out, 0xD800 + static_cast<unsigned>(v >> 10));
            appendUnit(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            appendUnit(out, static_cast<unsigned>(cp));
        }
        i += len;
    }
    out += '"';
}

void appendInteger(std::string& out, std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendUnsigned(std::string& out, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    out += text;
    if (text.find_first_of(".eE") == std::string_view::npos)
        out += ".0";
}

} // namespace lumeto::json
