/*
 * Holds a fixed table of font families with their substitutes and looks a family up in it.
 */
#include "platform/report/FontNames.h"

#include "platform/format/Text.h"

namespace lumeto::reporting {

std::span<const FontTwin> fontTwins() {
    // Static storage keeps the returned span valid after the call.
    static constexpr FontTwin twins[] = {
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Calibri", "Carlito"},
    };
    return twins;
}

std::vector<std::string> fontFallbacks(std::string_view family) {
    std::vector<std::string> out{std::string(family)};
    // Whole names are compared, so "Arial Narrow" does not also pick up the twin of "Arial"; an
    // unlisted family comes back alone.
    for (const auto& t : fontTwins())
        if (::lumeto::text::equalsIgnoringCase(t.design, family))
            out.emplace_back(t.twin);
    return out;
}

} // namespace lumeto::reporting
