#pragma once

#include <cstddef>
#include <stdexcept>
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

// Whether the text holds nothing inertText would change but its length.
bool isInert(std::string_view text);

// A value from the service as a cell shows or prints it: whole, made inert
// only when it needs to be (a copy is taken only then).
inline std::string inertCell(std::string text) {
    return isInert(text) ? std::move(text) : inertText(text, std::string::npos);
}

// A failure whose message is cut to a line: details holds the whole text
// (within kLongText), for where a user can read and copy it, such as the
// error box's details.
class DetailedError : public std::runtime_error {
public:
    explicit DetailedError(const std::string& message, std::string details = {})
        : std::runtime_error(message), details_(std::move(details)) {}
    const std::string& details() const noexcept { return details_; }

private:
    std::string details_;
};

} // namespace lumeto::text
