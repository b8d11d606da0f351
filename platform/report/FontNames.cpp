#include "platform/report/FontNames.h"

#include "platform/format/Text.h"
#include "platform/report/ReportPage.h"

namespace lumeto::reporting {

std::vector<std::string> fontFallbacks(std::string_view family) {
    struct Twin {
        std::string_view design, twin;
    };
    static constexpr Twin twins[] = {
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Calibri", "Carlito"},
    };
    std::vector<std::string> out{std::string(family)};
    for (const auto& t : twins)
        if (::lumeto::text::equalsIgnoringCase(t.design, family))
            out.emplace_back(t.twin);
    return out;
}

} // namespace lumeto::reporting
