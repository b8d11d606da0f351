#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/report/ReportPage.h"

#include <optional>
#include <string_view>
#include <vector>

namespace lumeto::reporting {

// One cell (or merged range) of a spreadsheet made from a page. `object` is
// null for a blank cell that only carries a rule.
struct GridCell {
    const ReportObject* object = nullptr;
    int row = 0, col = 0;
    int rowSpan = 1, colSpan = 1;
    std::optional<Color> ruleAbove; // a page rule along the cell's top edge
};

// The page laid on rows and columns: every distinct left/right and top/bottom
// edge of the objects (edges closer than the snap distance count as one)
// starts a column or a row, so each text lands on the cells its rectangle
// covers and the sheet reads like the page.
struct PageGrid {
    double originX = 0, originY = 0;  // mm on the paper of column 0 / row 0
    std::vector<double> columnWidths; // mm
    std::vector<double> rowHeights;   // mm
    std::vector<GridCell> cells;      // by row, then column; no two overlap
};

PageGrid buildPageGrid(const PreparedPage& page, double snapMm = 0.5);

// The value of a text the board writes as a figure ("-1.234,56", "0,25",
// "12,34" under the given settings: grouped thousands, two decimals);
// nullopt for any other text, such as "40 000" or a date.
std::optional<double> parseFigureText(std::string_view text,
                                      const FormatSettings& fs = FormatSettings::current());

// The spreadsheet display format that shows such a value the same way.
inline constexpr const char* figureNumberFormat = "#,##0.00";

} // namespace lumeto::reporting
