#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeto::reporting {

// The design family followed by its metric-compatible twins, best first, for
// machines where the design font is missing ("Arial Narrow" then
// "Liberation Sans Narrow").
std::vector<std::string> fontFallbacks(std::string_view family);

} // namespace lumeto::reporting
