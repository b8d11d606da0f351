#include "platform/format/ServiceText.h"

#include "platform/format/Utf8.h"

namespace lumeto::text {

namespace {

// One code point from s at i, advancing i; U+FFFD for a byte that starts no
// valid sequence (which is then skipped alone).
char32_t next(std::string_view s, std::size_t& i) {
    const char32_t c = decodeUtf8(s, i);
    return c > 0x10FFFF ? char32_t(0xFFFD) : c;
}

bool bidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

bool isInert(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        const char32_t c = next(s, i);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || bidiControl(c))
            return false;
        // A byte that is no UTF-8 would become U+FFFD.
        if (c == 0xFFFD && !(i - at == 3 && s.substr(at, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

std::string inertText(std::string_view s, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    bool blank = false; // the last character kept is a blank from a control
    while (i < s.size()) {
        const std::size_t at = i;
        char32_t c = next(s, i);
        if (c == 0x1B || c == 0x9B) {
            // ESC [ ... final, ESC ] ... BEL or ESC \, ESC and one more; CSI alone too.
            const bool csi = c == 0x9B || (i < s.size() && s[i] == '[');
            const bool osc = c == 0x1B && i < s.size() &&
                             (s[i] == ']' || s[i] == 'P' || s[i] == '_' || s[i] == '^');
            if (c == 0x1B && i < s.size())
                ++i;
            if (csi) {
                while (i < s.size()) {
                    const auto b = static_cast<unsigned char>(s[i++]);
                    if (b >= 0x40 && b <= 0x7E)
                        break;
                }
            } else if (osc) {
                while (i < s.size()) {
                    if (s[i] == '\a') {
                        ++i;
                        break;
                    }
                    if (s[i] == 0x1B && i + 1 < s.size() && s[i + 1] == '\\') {
                        i += 2;
                        break;
                    }
                    ++i;
                }
            }
            continue;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            // A line break or tab reads as a blank; other controls are dropped.
            if (c != '\n' && c != '\r' && c != '\t')
                continue;
            if (blank || out.empty())
                continue;
            c = ' ';
        } else if (bidiControl(c)) {
            continue;
        }
        if (chars == maxChars) {
            // One more character kept would make the text longer than asked.
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += "\u2026";
            return out;
        }
        blank = c == ' ' && (s[at] == '\n' || s[at] == '\r' || s[at] == '\t');
        appendUtf8(out, c);
        ++chars;
    }
    return out;
}

} // namespace lumeto::text
