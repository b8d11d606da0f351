#pragma once

#include "platform/report/ReportPage.h"

#include <optional>
#include <string>
#include <vector>

namespace lumeto::reporting {

// A plain table for the spreadsheet exports of the windows: a header row and
// rows of cells, numbers kept as numbers.
struct SheetCell {
    std::string text;             // as the window shows it; CSV and text cells write it
    std::optional<double> number; // a number cell, shown with the sheet's number format
    std::optional<Color> color;   // the text colour; none for black
    int indent = 0;               // levels of indent of a caption
};

struct SheetRow {
    std::vector<SheetCell> cells;
    bool bold = false;
    std::optional<Color> fill;     // a shaded row, such as a section heading
    std::optional<Color> fillText; // its text colour
};

struct SheetTable {
    std::string name = "Planilha1"; // the worksheet's name
    std::vector<std::string> headers;
    std::vector<SheetRow> rows;
    // The board's figures: grouped thousands, two decimals, negatives red.
    std::string numberFormat = "#,##0.00;[Red]-#,##0.00";
    // How CSV writes a number, in DisplayFormat's pattern (no grouping).
    std::string csvNumberPattern = "0.00";
    std::vector<double> columnWidths; // in characters; missing columns keep the default
};

// One sheet with the header row bold, the header row and the first column
// frozen, number cells as numbers. The file is replaced only when the
// workbook is complete; raises ReportError.
void writeTableXlsx(const SheetTable& table, const std::string& path);

// UTF-8 with a byte-order mark, ";" between fields, CRLF between lines,
// numbers with a decimal comma and no grouping (-1234,50), so that a
// Brazilian spreadsheet reads them as numbers; fields quoted when needed.
std::string tableCsv(const SheetTable& table);
void writeTableCsv(const SheetTable& table, const std::string& path);

} // namespace lumeto::reporting
