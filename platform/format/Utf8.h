#pragma once

#include <string>
#include <string_view>

namespace lumeto::text {

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Whether the text is valid UTF-8 (with asciiOnly, pure ASCII).
bool isUtf8(std::string_view s, bool asciiOnly = false);

// Windows-1252 bytes as UTF-8; the five unassigned bytes become the C1 controls.
std::string fromWindows1252(std::string_view bytes);

// A text file as Windows tools save it: valid UTF-8 (a leading byte-order
// mark dropped) as it is, anything else read as Windows-1252. A single-byte
// text with accents is almost never valid UTF-8, so the guess holds.
std::string utf8OrWindows1252(std::string_view bytes);

} // namespace lumeto::text
