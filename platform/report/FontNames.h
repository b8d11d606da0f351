#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::reporting {

// A design family and its metric-compatible twin: the same advance widths,
// so a caption that fits in one fits in the other.
struct FontTwin {
    std::string_view design, twin;
};

std::span<const FontTwin> fontTwins();

// The design family followed by its metric-compatible twins, best first, for
// machines where the design font is missing ("Arial Narrow" then
// "Liberation Sans Narrow").
std::vector<std::string> fontFallbacks(std::string_view family);

} // namespace lumeto::reporting
