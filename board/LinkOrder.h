#pragma once

#include <string_view>
#include <vector>

namespace lumeto::dashboard {

// The linked figures in reading order, as Tab visits them: column by column
// from the left, each from the top down.
std::vector<std::string_view> linkReadingOrder();

} // namespace lumeto::dashboard
