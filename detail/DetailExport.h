#pragma once

#include "platform/report/TableSheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumeto::detail {

class DetailSession;

// The line that says what the rows are: the window's title, the store, the
// period and, while a filter is in force, its caption.
std::string detailHeading(const DetailSession& session, std::string_view title);

// The name proposed for a file of the rows, with the store and dates no
// reader takes the other way round:
// "Estoque - Entradas - ARVELA - 01-03-2019 a 15-03-2019.xlsx".
std::string detailFileName(const DetailSession& session, std::string_view title,
                           std::string_view ending);

// The grid's rows as a table: the heading line, the column titles, the rows
// in the grid's filter and order (numbers and dates as numbers, in the
// column's display format) and the closing lines (DetailSession::closingLines). `widths` are the
// grid's column widths in characters; without them each column gets room for its title and its kind
// of value.
reporting::SheetTable detailSheet(const DetailSession& session, std::string_view title,
                                  std::vector<double> widths = {});

// The rows of detailSheet, made one at a time for the writers.
class DetailSheetRows : public reporting::SheetRows {
public:
    // datesAsText: dates also carry the text the grid shows (CSV writes it).
    explicit DetailSheetRows(const DetailSession& session, bool datesAsText = true);
    std::size_t size() const override;
    void fill(std::size_t index, reporting::SheetRow& row) const override;

private:
    const DetailSession& session_;
    std::size_t rows_;
    std::vector<std::string> closing_;
    bool datesAsText_;
    // Per column, the last date written and its text: rows come in runs of
    // one date, and the text is the same for the same value.
    struct ShownDate {
        double value = 0;
        std::string text;
        bool known = false;
    };
    mutable std::vector<ShownDate> shownDates_;
};

// Writes the rows as XLSX or CSV, by the file's ending; ReportError for any
// other ending or a failure, WriteCancelled when the progress says stop.
void writeDetailFile(const DetailSession& session, std::string_view title, const std::string& path,
                     std::vector<double> widths = {},
                     const reporting::SheetProgress& progress = {});

} // namespace lumeto::detail
