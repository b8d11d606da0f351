/*
 * Turns bytes into code points and back, and guesses the encoding of a text file. decodeUtf8 is
 * the strict reader: isUtf8 relies on its out-of-range results to spot bad bytes, while the
 * counting and cutting functions look just at the top two bits of a byte. appendUtf8 is the
 * matching writer, through which fromWindows1252 and fromUtf16 build their output.
 * utf8OrWindows1252 ties these together: byte-order marks first, then UTF-8, then the single-byte
 * fallback, which accepts any byte.
 */
#include "platform/format/Utf8.h"

#include <cstdint>
#include <cstring>

namespace lumeto::text {

namespace {

// Windows-1252 at 0x80..0x9F; the five unassigned bytes map to the C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Starts at 1 without testing the byte at `at`, so a caller that advances by the result moves on
// even from a stray continuation byte.
std::size_t characterLength(std::string_view utf8, std::size_t at) {
    std::size_t len = 1;
    while (at + len < utf8.size() && (static_cast<unsigned char>(utf8[at + len]) & 0xC0) == 0x80)
        ++len;
    return len;
}

int characterPosition(std::string_view utf8, std::size_t byteOffset) {
    int pos = 1;
    // In "aéb" the b starts at byte 3; two lead bytes come before it, so its position is 3.
    for (std::size_t i = 0; i < byteOffset && i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            ++pos;
    return pos;
}

std::string_view cutToCharacters(std::string_view utf8, int n) {
    if (n <= 0 || static_cast<int>(utf8.size()) <= n)
        return utf8;
    int count = 0;
    // The cut falls before lead byte number n + 1: for "aéb" and n = 2, count is 2 on reaching b
    // at byte 3, and "aé" is returned whole.
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count++ == n)
            return utf8.substr(0, i);
    return utf8;
}

bool hasControls(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (controlLength(utf8, i))
            return true;
    return false;
}

std::string withoutControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // A C1 control has length 2: dropping its 0xC2 alone would leave a stray continuation byte
        // behind.
        if (const std::size_t n = controlLength(utf8, i)) {
            i += n;
            continue;
        }
        out += utf8[i++];
    }
    return out;
}

// `at` must lie inside s, as s[at] is read unchecked. The lead byte gives the length and the top
// bits, then each continuation byte adds six: 0xC3 0xA9 starts as 3 and ends as 3 << 6 | 0x29 =
// 0xE9, é.
char32_t decodeUtf8(std::string_view s, std::size_t& at) {
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80) {
        ++at;
        return b;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    // The bounds of the second byte rule out overlong forms, surrogates and
    // values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        lo = b == 0xE0 ? 0xA0 : 0x80;
        hi = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        lo = b == 0xF0 ? 0x90 : 0x80;
        hi = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        ++at;
        return kNotUtf8;
    }
    for (std::size_t k = 1; k < len; ++k) {
        // Reached only when the bytes so far fit, which is what sets a cut character apart from a
        // bad one.
        if (at + k >= s.size()) {
            ++at;
            return kCutUtf8;
        }
        const auto c = static_cast<unsigned char>(s[at + k]);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) {
            ++at;
            return kNotUtf8;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    at += len;
    return cp;
}

// Does not check the range: cp has to be a real code point, so the kNotUtf8 and kCutUtf8 results
// must be replaced before they get here.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Outside 0x80..0x9F a Windows-1252 byte equals its code point, so only this range needs
        // the table.
        if (c >= 0x80 && c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

// Whether the text is valid UTF-8; ASCII is checked eight bytes at a time.
bool isUtf8(std::string_view s, bool asciiOnly) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            // A set top bit in any of the eight bytes means non-ASCII; the test does not depend on
            // the machine's byte order.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (asciiOnly || decodeUtf8(s, i) > 0x10FFFF)
            return false;
    }
    return true;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each surrogate carries ten bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = U+1F600. The extra step of 2 skips the low half.
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, u >= 0xD800 && u < 0xE000 ? char32_t(0xFFFD) : u);
    }
    if (i < bytes.size())
        appendUtf8(out, 0xFFFD);
    return out;
}

std::string utf8OrWindows1252(std::string_view bytes) {
    // The marks are tested first because 0xFF and 0xFE occur in no valid UTF-8; without this the
    // file would fall through to Windows-1252.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return fromUtf16(bytes.substr(2), bytes[0] == '\xFE');
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (isUtf8(bytes))
        return std::string(bytes);
    return fromWindows1252(bytes);
}

} // namespace lumeto::text
