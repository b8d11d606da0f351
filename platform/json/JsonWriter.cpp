/*
 * Builds JSON text by appending to a string the caller owns, so literals and numbers can follow
 * one another in one buffer. The string routine walks its UTF-8 input once: ASCII is settled byte
 * by byte, while longer sequences are decoded, then copied or escaped as the style asks. Numbers
 * go through std::to_chars, whose output does not depend on the locale.
 */
#include "platform/json/JsonWriter.h"

#include "platform/format/Utf8.h"

#include <charconv>
#include <cmath>

namespace lumeto::json {

namespace {

void appendUnit(std::string& out, unsigned unit, Style style) {
    const char* hex = style == Style::Reply ? "0123456789abcdef" : "0123456789ABCDEF";
    out += "\\u";
    out += hex[unit >> 12 & 15];
    out += hex[unit >> 8 & 15];
    out += hex[unit >> 4 & 15];
    out += hex[unit & 15];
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
            } else if (c == '/' && style != Style::Utf8) {
                out += "\\/";
            } else if (c < 32 || (c == 0x7F && style != Style::Ascii)) {
                if (style == Style::Ascii) {
                    appendUnit(out, c, style);
                } else if (style == Style::Reply && c != '\n' && c != '\r' && c != '\t') {
                    appendUnit(out, c, style);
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
                        // Controls without a short form end here, and DEL in Utf8 style.
                        appendUnit(out, c, style);
                    }
                }
            } else {
                out += static_cast<char>(c);
            }
            continue;
        }
        const std::size_t at = i;
        char32_t cp = text::decodeUtf8(s, i);
        const std::size_t len = i - at;
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
        // C1 controls and bidirectional overrides are escaped in text for
        // people too: written raw they would act on a terminal or a window.
        const bool control = (cp >= 0x80 && cp < 0xA0) || cp == 0x061C || cp == 0x200E ||
                             cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                             (cp >= 0x2066 && cp <= 0x2069);
        if (style == Style::Utf8 && !control) {
            // A real U+FFFD takes three bytes in UTF-8, so this value from a single byte marks a
            // bad byte, which is replaced; otherwise the source bytes are copied unchanged.
            if (len > 1 || cp != 0xFFFD)
                out.append(s.substr(at, len));
            else
                out += "\xEF\xBF\xBD";
        } else if (cp > 0xFFFF) {
            // Splits the 20 bits above U+FFFF into a surrogate pair: U+1F600 leaves 0xF600, giving
            // D83D and DE00.
            const char32_t v = cp - 0x10000;
            appendUnit(out, 0xD800 + static_cast<unsigned>(v >> 10), style);
            appendUnit(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF), style);
        } else {
            appendUnit(out, static_cast<unsigned>(cp), style);
        }
    }
    out += '"';
}

void appendInteger(std::string& out, std::int64_t v) {
    // The longest 64-bit value takes 20 characters, so to_chars cannot run out of room.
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
    // 3.0 comes out of to_chars as "3" and needs the suffix; "1e+22" already reads as a float, and
    // a suffix would break it.
    if (text.find_first_of(".eE") == std::string_view::npos)
        out += ".0";
}

} // namespace lumeto::json
