#pragma once

#include "platform/json/JsonValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeto::json {

// Pieces of our compact writer, shared by Value and Node.

// Appends a JSON string literal of UTF-8 text. Ascii writes \uXXXX for every
// character below 32 or above 127 (UTF-16 units, so surrogate pairs beyond
// U+FFFF) and "/" as "\/"; Reply is Ascii as the data service writes it;
// Utf8 escapes only quote, backslash and controls.
// Bytes that are not UTF-8 are written as U+FFFD.
void appendString(std::string& out, std::string_view utf8, Style style);

void appendInteger(std::string& out, std::int64_t v);
void appendUnsigned(std::string& out, std::uint64_t v);
// Shortest text that reads back to the same double, with ".0" kept on whole
// numbers so the kind survives a round trip; null for NaN and infinities.
void appendDouble(std::string& out, double v);

} // namespace lumeto::json
