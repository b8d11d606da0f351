/*
 * Describes a session's rows as a sheet and writes them to XLSX or CSV. writeDetailFile picks the
 * format from the path's ending, takes headers, formats and widths from detailSheet, and gives the
 * writer a DetailSheetRows that reads table cells as each row is asked for. Headers, columns,
 * widths and cells all go by field index, so they must keep the same order. The heading and file
 * name come from the same session but write store and dates differently: one for reading, the
 * other for a path.
 */
#include "detail/DetailExport.h"

#include "detail/DetailSession.h"
#include "platform/format/Text.h"
#include "platform/memtable/MemTable.h"
#include "site/Stores.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace lumeto::detail {

namespace {

using memtable::FieldType;
using reporting::SheetCell;
using reporting::SheetColumn;
using reporting::SheetRow;

using reporting::kSerialOf1970;
// Milliseconds divided by this become fractions of a day, the way a spreadsheet holds time:
// 43200000 gives 0.5, noon.
constexpr double kMsPerDay = 86400000.0;

// The decimals a display format shows, for a CSV number without grouping.
std::string csvPatternOf(const std::string& displayFormat) {
    // With no format to go by, up to ten decimals are kept and trailing zeros left out.
    if (displayFormat.empty())
        return "0.##########";
    const std::size_t point = displayFormat.find('.');
    std::string out = "0";
    if (point == std::string::npos)
        return out;
    out += '.';
    // Only digit places after the point are kept, and the first ';' ends the scan because another
    // section starts there: "#,##0.00;-#,##0.00" gives "0.00".
    for (std::size_t i = point + 1; i < displayFormat.size(); ++i)
        if (displayFormat[i] == '0' || displayFormat[i] == '#')
            out += displayFormat[i];
        else if (displayFormat[i] == ';')
            break;
    // A point with no digit places after it is dropped.
    return out == "0." ? "0" : out;
}

// The display format, the CSV pattern and a flag set for dates and times. Their CSV pattern stays
// empty because DetailSheetRows::fill supplies the text.
SheetColumn columnOf(const memtable::FieldDef& def) {
    switch (def.type) {
    case FieldType::Integer:
        return {def.displayFormat.empty() ? "0" : def.displayFormat, "0", false};
    case FieldType::Float:
        return {def.displayFormat.empty() ? "General" : def.displayFormat,
                csvPatternOf(def.displayFormat), false};
    case FieldType::Date:
        return {"dd/mm/yyyy", "", true};
    case FieldType::Time:
        return {"hh:mm:ss", "", true};
    case FieldType::DateTime:
        return {"dd/mm/yyyy hh:mm:ss", "", true};
    case FieldType::String:
    case FieldType::WideString:
        break;
    }
    return {};
}

// Room for the title and for the kind of value, in characters.
double defaultWidth(const memtable::FieldDef& def) {
    // size() counts bytes, so an accented letter in UTF-8 counts twice, which only makes the
    // column wider.
    const std::string& title = def.displayLabel.empty() ? def.name : def.displayLabel;
    double value = 12;
    // A text field of size 50 gets 30 and one of size 3 gets 8. The 19 below is the length of
    // "dd/mm/yyyy hh:mm:ss".
    if (memtable::isTextType(def.type))
        value = std::clamp(def.size, 8, 30);
    else if (def.type == FieldType::DateTime)
        value = 19;
    return std::max<double>(value, static_cast<double>(title.size()) + 2);
}

// An unknown code is shown as it stands, so the heading still names the store.
std::string storeName(const std::string& code) {
    if (const site::Store* store = site::findStore(code))
        return std::string(store->caption);
    return code;
}

// The date of a route's date text ("2019-3-01"); nullopt when it is none.
std::optional<DateParts> routeDate(const std::string& text) {
    int parts[3] = {};
    std::size_t at = 0;
    for (int& p : parts) {
        const std::size_t dash = text.find('-', at);
        // For the last part there is no dash, and a length of npos takes the rest of the text.
        const auto n = parseInteger(text.substr(at, dash == std::string::npos ? dash : dash - at));
        if (!n)
            return std::nullopt;
        p = static_cast<int>(*n);
        // Stopping at text.size() matters when parts are missing: substr gives an empty string
        // there but throws for any start beyond it.
        at = dash == std::string::npos ? text.size() : dash + 1;
    }
    if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
        return std::nullopt;
    // The check above lets day 31 pass in every month, so the date returned is the one the day
    // count stands for, not the parts as read.
    return civilFromDays(daysFromCivil(parts[0], parts[1], parts[2]));
}

// "2019-3-01" as the user reads a date; the text itself when it is none.
std::string readableDate(const std::string& text, const FormatSettings& fs) {
    const auto d = routeDate(text);
    return d ? fs.formatDate(daysFromCivil(d->year, d->month, d->day)) : text;
}

// "2019-3-01" in a file name: "01-03-2019", the same on every system and
// never read the other way round; the text itself when it is no date.
std::string fileNameDate(const std::string& text) {
    const auto d = routeDate(text);
    if (!d)
        return text;
    char out[16];
    std::snprintf(out, sizeof out, "%02d-%02d-%04d", d->day, d->month, d->year);
    return out;
}

// The store as its code is written on the board and the print: "ARVELA".
std::string storeCode(const std::string& code) {
    if (const site::Store* store = site::findStore(code))
        return std::string(store->filterCode);
    return code;
}

} // namespace

std::string detailHeading(const DetailSession& session, std::string_view title) {
    const FormatSettings& fs =
        session.table() ? session.table()->formatSettings() : FormatSettings::current();
    std::string line(title);
    if (!session.store().empty())
        line += " · Loja: " + storeName(session.store());
    // The first date alone decides whether the period appears, so a session must set both dates or
    // neither.
    if (!session.firstDate().empty())
        line += " · Período: " + readableDate(session.firstDate(), fs) + " a " +
                readableDate(session.lastDate(), fs);
    const std::string caption = session.steps().panelCaption();
    if (!caption.empty())
        line += " · " + caption;
    return line;
}

std::string detailFileName(const DetailSession& session, std::string_view title,
                           std::string_view ending) {
    std::string name(title);
    if (!session.store().empty())
        name += " - " + storeCode(session.store());
    if (!session.firstDate().empty())
        name +=
            " - " + fileNameDate(session.firstDate()) + " a " + fileNameDate(session.lastDate());
    // Nothing in the name may reach another folder or be refused by Windows.
    for (char& c : name)
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '-';
    // The ending is added after the replacement and must bring its own dot. DetailOutput::print
    // passes an empty one.
    return name + std::string(ending);
}

reporting::SheetTable detailSheet(const DetailSession& session, std::string_view title,
                                  std::vector<double> widths) {
    reporting::SheetTable sheet;
    sheet.name = std::string(title.substr(0, 31)); // the longest name a worksheet takes
    // Excel refuses these characters in a sheet name, and an empty name too. The set differs from
    // the one for file names.
    for (char& c : sheet.name)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos)
            c = '-';
    if (sheet.name.empty())
        sheet.name = "Planilha1";
    // There must be at least one line here: DetailPages takes the front one without a check.
    sheet.titleLines = {detailHeading(session, title)};
    sheet.freezeFirstColumn = false;
    const memtable::MemTable* table = session.table();
    // Without a table the sheet still has its name and heading, but no columns.
    const int fields = table ? table->fieldCount() : 0;
    for (int c = 0; c < fields; ++c) {
        const memtable::FieldDef& def = table->fieldDef(c);
        sheet.headers.push_back(def.displayLabel.empty() ? def.name : def.displayLabel);
        sheet.columns.push_back(columnOf(def));
        // Missing widths are filled in field order, so push_back lands on index c: with two widths
        // and five fields, fields 2 to 4 get the default.
        if (std::size_t(c) >= widths.size())
            widths.push_back(defaultWidth(def));
    }
    // Widths beyond the last field are cut off.
    widths.resize(std::size_t(fields));
    sheet.columnWidths = std::move(widths);
    return sheet;
}

// The row count and closing lines are taken once here, while fill reads the table live. The
// session must outlive this object, and the table must keep its rows until writing ends.
DetailSheetRows::DetailSheetRows(const DetailSession& session, bool datesAsText)
    : session_(session), rows_(session.table() ? std::size_t(session.table()->recordCount()) : 0),
      closing_(session.closingLines()), datesAsText_(datesAsText) {}

std::size_t DetailSheetRows::size() const {
    // The total lines follow the rows.
    return session_.table() ? rows_ + std::max<std::size_t>(closing_.size(), 1) : 0;
}

void DetailSheetRows::fill(std::size_t index, SheetRow& row) const {
    const memtable::MemTable& t = *session_.table();
    const int fields = t.fieldCount();
    // The row may still hold an earlier call's cells, so every path below must set or clear both
    // number and text.
    row.cells.resize(std::size_t(fields));
    // This cache changes inside a const method, so one object must not be filled from two threads
    // at once.
    if (shownDates_.size() != std::size_t(fields))
        shownDates_.resize(std::size_t(fields));
    row.bold = index >= rows_;
    if (index >= rows_) {
        for (SheetCell& c : row.cells)
            c = {};
        // The index test fails for the blank line that size() adds when closing_ is empty.
        if (!row.cells.empty() && index - rows_ < closing_.size())
            row.cells[0].text = closing_[index - rows_];
        return;
    }
    const int r = static_cast<int>(index);
    for (int c = 0; c < fields; ++c) {
        SheetCell& cell = row.cells[std::size_t(c)];
        cell.number.reset();
        cell.color.reset();
        if (t.isNull(r, c)) {
            cell.text.clear();
            continue;
        }
        const FieldType type = t.fieldDef(c).type;
        switch (type) {
        case FieldType::Integer:
            cell.number = t.integerAt(r, c);
            break;
        case FieldType::Float:
            cell.number = t.floatAt(r, c);
            break;
        case FieldType::Date:
            // Days counted from 1970 are moved to the spreadsheet's day count. DateTime below does
            // the same after turning milliseconds into days, keeping the time as the fraction.
            cell.number = t.dateAt(r, c) + kSerialOf1970;
            break;
        case FieldType::Time:
            cell.number = t.timeAt(r, c) / kMsPerDay;
            break;
        case FieldType::DateTime:
            cell.number = static_cast<double>(t.dateTimeAt(r, c)) / kMsPerDay + kSerialOf1970;
            break;
        case FieldType::String:
        case FieldType::WideString:
            cell.text.assign(t.textAt(r, c));
            // Leaves the loop body here, since the last branch below would clear the text just
            // set.
            continue;
        }
        // Dates go into CSV as the grid shows them; numbers need no text.
        if (memtable::isCalendarType(type) && datesAsText_) {
            // A hundred rows of one date format it once. The known flag is needed because a first
            // value of 0 would otherwise match the fresh entry and give an empty text.
            ShownDate& shown = shownDates_[std::size_t(c)];
            if (!shown.known || shown.value != *cell.number)
                shown = {*cell.number, t.displayTextAt(r, c), true};
            cell.text = shown.text;
        } else {
            cell.text.clear();
        }
    }
}

void writeDetailFile(const DetailSession& session, std::string_view title, const std::string& path,
                     std::vector<double> widths, const reporting::SheetProgress& progress) {
    const auto dot = path.find_last_of('.');
    // "Lista.XLSX" gives ".xlsx". If only a folder name has a dot, the rest of the path comes
    // along and ends in the error below.
    const std::string ending = text::lowerAscii(dot == std::string::npos ? "" : path.substr(dot));
    const reporting::SheetTable sheet = detailSheet(session, title, std::move(widths));
    // XLSX shows dates through the column's format, so their text is not made. CSV keeps the
    // default and gets it.
    if (ending == ".xlsx")
        reporting::writeTableXlsx(sheet, DetailSheetRows(session, false), path, progress);
    else if (ending == ".csv")
        reporting::writeTableCsv(sheet, DetailSheetRows(session), path, progress);
    else
        throw reporting::ReportError("Formato de arquivo desconhecido: \"" + path +
                                     "\" (use .xlsx ou .csv)");
}

} // namespace lumeto::detail
