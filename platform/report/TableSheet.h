#pragma once

#include "platform/report/ReportPage.h"

#include <cstddef>
#include <functional>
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

// How one column writes its number cells; an empty text keeps the table's.
struct SheetColumn {
    std::string numberFormat; // the XLSX format, e.g. "dd/mm/yyyy" for a date serial
    std::string csvPattern;   // the CSV pattern, in DisplayFormat's form
    bool csvText = false;     // CSV writes the text shown (dates), not the number
};

struct SheetTable {
    std::string name = "Planilha1"; // the worksheet's name
    // Lines above the header row, in the first column: what the table is.
    std::vector<std::string> titleLines;
    std::vector<std::string> headers;
    std::vector<SheetRow> rows;
    // The board's figures: grouped thousands, two decimals, negatives red.
    std::string numberFormat = "#,##0.00;[Red]-#,##0.00";
    // How CSV writes a number, in DisplayFormat's pattern (no grouping).
    std::string csvNumberPattern = "0.00";
    std::vector<double> columnWidths; // in characters; missing columns keep the default
    std::vector<SheetColumn> columns; // missing columns keep the table's formats
    bool freezeFirstColumn = true;    // the header row is always frozen
};

// Rows made one at a time, for a table too large to hold as cells.
class SheetRows {
public:
    virtual ~SheetRows() = default;
    virtual std::size_t size() const = 0;
    // Fills row `index`; `row` is reused from the row before.
    virtual void fill(std::size_t index, SheetRow& row) const = 0;
};

// Told the rows written so far of all; returning false stops the writing,
// which then throws WriteCancelled and leaves no file behind.
using SheetProgress = std::function<bool(std::size_t done, std::size_t total)>;

class WriteCancelled : public ReportError {
public:
    WriteCancelled() : ReportError("Gravação cancelada") {}
};

// One sheet with the header row bold, the header row and the first column
// frozen, number cells as numbers. The file is replaced only when the
// workbook is complete; raises ReportError.
void writeTableXlsx(const SheetTable& table, const std::string& path);

// XLSX or CSV by the name's ending (".xlsx", ".csv", letter case ignored);
// ReportError for any other.
void writeTableFile(const SheetTable& table, const std::string& path);

// A date as a number cell: day 0 of the spreadsheets' calendar is 1899-12-30,
// the tables' is 1970-01-01.
inline constexpr double kSerialOf1970 = 25569;

// UTF-8 with a byte-order mark, ";" between fields, CRLF between lines,
// numbers with a decimal comma and no grouping (-1234,50), so that a
// Brazilian spreadsheet reads them as numbers; fields quoted when needed.
std::string tableCsv(const SheetTable& table);
void writeTableCsv(const SheetTable& table, const std::string& path);

// The same for rows made one at a time (table.rows is not read), the
// workbook kept out of memory as it is written: a million rows take a few
// seconds and little memory.
void writeTableXlsx(const SheetTable& table, const SheetRows& rows, const std::string& path,
                    const SheetProgress& progress = {});
void writeTableCsv(const SheetTable& table, const SheetRows& rows, const std::string& path,
                   const SheetProgress& progress = {});

} // namespace lumeto::reporting
