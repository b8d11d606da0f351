#pragma once

#include <string>
#include <string_view>

namespace lumeto::http {

// The charset parameter of a Content-Type value, lower case; empty when absent.
std::string charsetOf(std::string_view contentType);

// Decodes a reply body to UTF-8 by its charset: UTF-8 when none is declared;
// ISO-8859-1, US-ASCII and Windows-1252 through the Windows-1252 table, as
// browsers do; any other charset that the system converter knows. A leading
// UTF-8 byte order mark is dropped, and bytes that do not decode become U+FFFD,
// so the result is always valid UTF-8.
std::string decodeToUtf8(std::string_view bytes, std::string_view charset);
// The same for a body in hand: valid UTF-8 (and pure ASCII under the
// single-byte charsets) comes back as it is, without a copy.
std::string decodeToUtf8(std::string&& bytes, std::string_view charset);

} // namespace lumeto::http
