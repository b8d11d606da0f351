#pragma once

#include "platform/report/ReportPage.h"

#include <string_view>
#include <vector>

namespace lumeto::detail {

class DetailSession;

// The grid's rows printed: A4 landscape pages, each with the heading line
// (title, store, period, filter), the column titles, the rows with every
// second one shaded and "Página N de M" at its foot; the total line closes
// the last page. Columns share the width in proportion to their kind of
// value; a text longer than its column is cut.
std::vector<reporting::PreparedPage> detailPages(const DetailSession& session,
                                                 std::string_view title);

} // namespace lumeto::detail
