#pragma once

#include "platform/report/ReportPage.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumeto::detail {

class DetailSession;

// The grid's rows printed: A4 landscape pages, each with the heading line
// (title, store, period, filter), the column titles, the rows with every
// second one shaded and "Página N de M" at its foot; the total line closes
// the last page. Columns share the width in proportion to their kind of
// value; a text longer than its column is cut.
//
// Every page holds the same number of rows, so page N is laid out from its
// own rows alone when it is asked for: only the columns are measured up
// front, on rows spread over the table. The rows are read from the session's
// table as it is then (its filter and order); the session outlives the pages.
class DetailPages final : public reporting::PageSource {
public:
    DetailPages(const DetailSession& session, std::string_view title);

    int pageCount() const override { return pages_; }
    reporting::PreparedPage page(int index) const override;

    int rowsPerPage() const { return perPage_; }

    // Where each column sits on the paper, in millimetres.
    struct Columns {
        std::vector<double> left;
        std::vector<double> width;
        std::vector<reporting::HAlign> align;
    };

private:
    const DetailSession& session_;
    reporting::PageSetup setup_;
    int perPage_ = 0;
    int rows_ = 0;
    int pages_ = 1;
    std::vector<std::string> closing_;
    std::vector<std::string> headers_;
    std::string heading_;
    Columns cols_;
};

} // namespace lumeto::detail
