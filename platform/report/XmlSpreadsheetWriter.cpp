/*
 * Writes a prepared page as a SpreadsheetML workbook, the XML form that Excel reads, built as one
 * string. The grid's cells are walked twice: the first pass gives each cell a style id and
 * collects the distinct styles, the second writes the rows and cells that refer to them. Both
 * passes use the same cell order, since a style id is found again by the cell's index. Sizes are
 * rounded for the markup, while figures keep their full precision.
 */
#include "platform/report/XmlSpreadsheetWriter.h"

#include "platform/format/FormatSettings.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PageGrid.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace lumeto::reporting {

namespace {

constexpr double ptPerMm = 72.0 / 25.4;

std::string num(double v, double step = 0.01) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v / step) * step);
    return std::string(buf, r.ptr);
}

// The shortest text that reads back as the same double, so a figure loses nothing; num would cut
// it to its step. Large round figures may take the exponent form, as 1e+05 for 100000.
std::string value(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Builds the inside of a Style element. The caller also uses this text as the key that tells
// styles apart, so equal looks must give exactly equal text, and whatever affects the look has to
// appear in it. A null object leaves out alignment, font and fill.
std::string styleBody(const ReportObject* o, bool number, const std::optional<Color>& rule,
                      bool background) {
    std::string s;
    if (o) {
        s += "<Alignment ss:Horizontal=\"";
        s += o->halign == HAlign::Left ? "Left" : o->halign == HAlign::Center ? "Center" : "Right";
        s += "\" ss:Vertical=\"";
        s += o->valign == VAlign::Top ? "Top" : o->valign == VAlign::Center ? "Center" : "Bottom";
        s += "\"/>";
    }
    if (rule)
        s += "<Borders><Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\" "
             "ss:Color=\"" +
             rule->hex() + "\"/></Borders>";
    if (o) {
        s += "<Font ss:FontName=\"" + escapeMarkup(o->font.family) + "\" ss:Size=\"" +
             num(o->font.points, 0.5) + "\" ss:Color=\"" + o->color.hex() + "\"";
        if (o->font.bold)
            s += " ss:Bold=\"1\"";
        if (o->font.italic)
            s += " ss:Italic=\"1\"";
        s += "/>";
        // With background off the fill stays out of the text, so cells that differ only in fill
        // end up sharing one style.
        if (o->fill && background)
            s += "<Interior ss:Color=\"" + o->fill->hex() + "\" ss:Pattern=\"Solid\"/>";
    }
    if (number)
        s += std::string("<NumberFormat ss:Format=\"") + figureNumberFormat + "\"/>";
    return s;
}

} // namespace

std::string xmlSpreadsheet(const PreparedPage& page, const XmlExportSettings& settings) {
    const PageGrid grid = buildPageGrid(page);

    // Styles first, since they precede the sheet; ids by first use.
    std::map<std::string, std::string> styleIds;
    // Runs parallel to grid.cells: entry i is the style id of cell i.
    std::vector<std::string> cellStyle;
    std::string styles;
    for (const auto& cell : grid.cells) {
        const bool number = cell.object && parseFigureText(cell.object->text).has_value();
        const std::string body =
            styleBody(cell.object, number, cell.ruleAbove, settings.background);
        // The candidate id is made from the size before insertion, and emplace keeps the old entry
        // when the body is already there. Bodies A, B, A therefore give s1, s2, s1, and just the
        // first two add a Style element.
        auto [it, added] = styleIds.emplace(body, "s" + std::to_string(styleIds.size() + 1));
        if (added)
            styles += " <Style ss:ID=\"" + it->second + "\">" + body + "</Style>\n";
        cellStyle.push_back(it->second);
    }

    const auto now = Clock::now();
    char created[32];
    std::snprintf(created, sizeof created, "%04d-%02d-%02dT%02d:%02d:%02dZ", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);

    std::string out;
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n";
    out += "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n";
    out += "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">";
    if (!settings.creator.empty())
        out += "<Author>" + escapeMarkup(settings.creator) + "</Author>";
    out += std::string("<Created>") + created + "</Created></DocumentProperties>\n";
    out += "<Styles>\n <Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment "
           "ss:Vertical=\"Top\"/><Font ss:FontName=\"Arial\" ss:Size=\"8\"/></Style>\n" +
           styles + "</Styles>\n";
    out += "<Worksheet ss:Name=\"Página 1\">\n<Table ss:ExpandedColumnCount=\"" +
           std::to_string(grid.columnWidths.size()) + "\" ss:ExpandedRowCount=\"" +
           std::to_string(grid.rowHeights.size()) + "\" x:FullColumns=\"1\" x:FullRows=\"1\">\n";
    for (double w : grid.columnWidths)
        out += " <Column ss:AutoFitWidth=\"0\" ss:Width=\"" + num(w * ptPerMm) + "\"/>\n";

    // Moves through the cells once over all rows, so it relies on the grid listing them by
    // ascending row. A cell whose row had already passed would match no later row and would hold
    // back all the cells after it.
    std::size_t next = 0;
    for (std::size_t r = 0; r < grid.rowHeights.size(); ++r) {
        // Every row is written, empty ones too, so the sheet keeps the page's spacing.
        out +=
            " <Row ss:AutoFitHeight=\"0\" ss:Height=\"" + num(grid.rowHeights[r] * ptPerMm) + "\">";
        // The column where a reader puts the next cell if no index is given, counted from 0,
        // whereas ss:Index counts from 1. After a cell at column 0 spanning 3 it is 3: a cell at
        // column 3 needs no index, one at column 5 gets index 6.
        int expected = 0;
        for (; next < grid.cells.size() && grid.cells[next].row == static_cast<int>(r); ++next) {
            const auto& cell = grid.cells[next];
            out += "<Cell";
            if (cell.col != expected)
                out += " ss:Index=\"" + std::to_string(cell.col + 1) + "\"";
            // The merge attributes count the extra cells beyond the first, so a span of 3 is
            // written as 2.
            if (cell.colSpan > 1)
                out += " ss:MergeAcross=\"" + std::to_string(cell.colSpan - 1) + "\"";
            if (cell.rowSpan > 1)
                out += " ss:MergeDown=\"" + std::to_string(cell.rowSpan - 1) + "\"";
            out += " ss:StyleID=\"" + cellStyle[next] + "\">";
            const std::string text = cell.object ? cell.object->text : std::string();
            // The same test as in the style pass, so a cell typed as Number also has the number
            // format in its style. A cell with no text gets no Data element but keeps its style,
            // which may hold a fill or a rule.
            if (const auto figure = parseFigureText(text))
                out += "<Data ss:Type=\"Number\">" + value(*figure) + "</Data>";
            else if (!text.empty())
                out += "<Data ss:Type=\"String\">" + escapeMarkup(text) + "</Data>";
            out += "</Cell>";
            expected = cell.col + cell.colSpan;
        }
        out += "</Row>\n";
    }
    out += "</Table>\n";
    // Margins are in inches here, rounded to thousandths: 10 mm is written as 0.394.
    const auto& s = page.setup;
    out += "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><PageSetup><Layout "
           "x:Orientation=\"" +
           std::string(s.orientation == Orientation::Landscape ? "Landscape" : "Portrait") +
           "\"/><PageMargins x:Bottom=\"" + num(s.marginBottom / 25.4, 0.001) + "\" x:Left=\"" +
           num(s.marginLeft / 25.4, 0.001) + "\" x:Right=\"" + num(s.marginRight / 25.4, 0.001) +
           "\" x:Top=\"" + num(s.marginTop / 25.4, 0.001) +
           "\"/></PageSetup><FitToPage/><Print><ValidPrinterInfo/>" +
           std::string(s.isA4() ? "<PaperSizeIndex>9</PaperSizeIndex>" : "") +
           "<FitHeight>1</FitHeight></Print><DoNotDisplayGridlines/></WorksheetOptions>\n";
    out += "</Worksheet>\n</Workbook>\n";
    return out;
}

// The whole document is built before the file writer is called, so a failure while building it
// leaves the file at path untouched.
void writeXmlSpreadsheet(const PreparedPage& page, const XmlExportSettings& settings,
                         const std::string& path) {
    writeTextFileAtomically(path, xmlSpreadsheet(page, settings));
}

} // namespace lumeto::reporting
