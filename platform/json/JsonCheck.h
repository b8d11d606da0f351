#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeto::json {

// Whether a text is one complete JSON document and nothing else: a reply
// cut at any byte, followed by other bytes, holding an escape or a byte
// sequence that is no text, or a number no double can hold is not. A reader
// that reads only what it needs (the stream reader) would not notice these,
// so a reply is checked whole before it is believed. nullopt when the text
// is whole; otherwise what is wrong with it, in Portuguese, as the reason a
// user reads ("veio cortada"...), empty for a text that is no JSON at all. One pass, nothing
// allocated but the result.
std::optional<std::string> wholeFault(std::string_view text);

} // namespace lumeto::json
