#pragma once

#include <string>
#include <string_view>

namespace lumeto::text {

// Positions and lengths in characters, as a user counts them: a character
// is a lead byte and the continuation bytes after it.

// The bytes of the character that starts at byte `at`.
std::size_t characterLength(std::string_view utf8, std::size_t at);

// The 1-based character position of a byte offset.
int characterPosition(std::string_view utf8, std::size_t byteOffset);

// The first n characters; all of the text when n <= 0 or it is shorter.
std::string_view cutToCharacters(std::string_view utf8, int n);

// What decodeUtf8 gives for bytes that are no character; both lie past U+10FFFF.
inline constexpr char32_t kNotUtf8 = 0x110000; // a byte that starts no valid sequence
inline constexpr char32_t kCutUtf8 = 0x110001; // a valid start the text ends inside of

// The code point of the character at byte `at`, moving `at` past it (RFC 3629:
// no overlong forms, no surrogates, nothing past U+10FFFF). For kNotUtf8 and
// kCutUtf8, `at` moves one byte: the rest may start a character of its own.
char32_t decodeUtf8(std::string_view s, std::size_t& at);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Whether the text is valid UTF-8 (with asciiOnly, pure ASCII).
bool isUtf8(std::string_view s, bool asciiOnly = false);

// Windows-1252 bytes as UTF-8; the five unassigned bytes become the C1 controls.
std::string fromWindows1252(std::string_view bytes);

// A text file as Windows tools save it: UTF-16 with its byte-order mark
// (Notepad's "Unicode", little or big endian) decoded; valid UTF-8 (a
// leading byte-order mark dropped) as it is; anything else read as
// Windows-1252. A single-byte text with accents is almost never valid UTF-8,
// so the guess holds.
std::string utf8OrWindows1252(std::string_view bytes);

// UTF-16 bytes (no mark) as UTF-8; a unit without its pair and an odd last
// byte become U+FFFD.
std::string fromUtf16(std::string_view bytes, bool bigEndian);

// The bytes of the control character that starts at s[i], or 0 when there
// is none: one that no file should hold, C0 but tab, line feed and carriage
// return; DEL; C1 (U+0080 to U+009F, "\xC2\x80" to "\xC2\x9F"). Inline: the
// writers ask it of every byte that may start one.
inline std::size_t controlLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
        return 1;
    if (c == 0xC2 && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

// Whether the text holds such a control character.
bool hasControls(std::string_view utf8);

// The text without those control characters; everything else is kept, a
// NUL in the middle drops only itself.
std::string withoutControls(std::string_view utf8);

} // namespace lumeto::text
