#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text that comes from the service (a refusal's message, a value quoted in a
// failure) before it reaches a window, a terminal or a file: it may be of any
// length and hold anything.
namespace lumeto::text {

// The longest service text a message shows whole on one line.
inline constexpr std::size_t kShortText = 200;
// The most of it kept anywhere (an error box's details, where it can be copied).
inline constexpr std::size_t kLongText = 16 * 1024;

// The text without what could act on a terminal or a window: C0 and C1
// controls (line breaks and tabs become one blank), DEL, whole ESC and CSI
// sequences, bidirectional overrides and isolates; bytes that are no UTF-8
// become U+FFFD. At most maxChars characters are kept; a longer text ends in
// "…" instead. Only the first bytes that can give those characters are read,
// so a huge text costs no more than a short one.
std::string inertText(std::string_view text, std::size_t maxChars = kShortText);

} // namespace lumeto::text
