/*
 * Turns a prepared page into a one-sheet workbook through libxlsxwriter. The page first becomes a
 * grid of column widths, row heights and cells; the sheet then takes its print setup, its column
 * and row sizes, and last its cells, which share one format wherever their look is the same. The
 * work runs inside writeFileAtomically on a temporary path, and closing the workbook is what
 * writes the file there, so it has to be the last step. A library error caught by a check becomes
 * a ReportError naming the target path, not the temporary one.
 */
#include "platform/report/XlsxWriter.h"

#include "platform/report/AtomicFile.h"
#include "platform/report/PageGrid.h"
#include "platform/report/XlsxSupport.h"

#include <map>
#include <memory>
#include <tuple>

namespace lumeto::reporting {

namespace {

using xlsx::check;
using xlsx::rgb;
using xlsx::WorkbookPtr;

// One lxw_format per distinct look; the workbook owns them.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}

    // Looks the wanted look up in the cache and builds a format only on a miss, so two cells with
    // equal keys get the same pointer. A property that is set on the format must also be in the
    // key, or cells that differ only in that property would share the first one's format. A null
    // object is allowed: the format then carries just the number format and the top rule.
    lxw_format* get(const ReportObject* o, bool number, const std::optional<Color>& rule) {
        // The colour of a missing fill or rule is -1, since 0 is already black; with 0 for both,
        // an unfilled cell and a black one would get the same format.
        Key key{o ? o->font.family : std::string(),
                o ? o->font.points : 0,
                o && o->font.bold,
                o && o->font.italic,
                o ? rgb(o->color) : 0,
                o && o->fill ? static_cast<long>(rgb(*o->fill)) : -1L,
                o ? static_cast<int>(o->halign) : 0,
                o ? static_cast<int>(o->valign) : 0,
                number,
                rule ? static_cast<long>(rgb(*rule)) : -1L};
        if (auto it = cache_.find(key); it != cache_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (o) {
            format_set_font_name(f, o->font.family.c_str());
            format_set_font_size(f, o->font.points);
            if (o->font.bold)
                format_set_bold(f);
            if (o->font.italic)
                format_set_italic(f);
            format_set_font_color(f, rgb(o->color));
            if (o->fill) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, rgb(*o->fill));
            }
            format_set_align(f, o->halign == HAlign::Left     ? LXW_ALIGN_LEFT
                                : o->halign == HAlign::Center ? LXW_ALIGN_CENTER
                                                              : LXW_ALIGN_RIGHT);
            format_set_align(f, o->valign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                                : o->valign == VAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                              : LXW_ALIGN_VERTICAL_BOTTOM);
        }
        if (number)
            format_set_num_format(f, figureNumberFormat);
        if (rule) {
            format_set_top(f, LXW_BORDER_THIN);
            format_set_top_color(f, rgb(*rule));
        }
        cache_.emplace(key, f);
        return f;
    }

private:
    using Key =
        std::tuple<std::string, double, bool, bool, lxw_color_t, long, int, int, bool, long>;
    lxw_workbook* wb_;
    std::map<Key, lxw_format*> cache_;
};

// The grid measures in millimetres, while the library takes column widths in pixels, row heights
// in points and margins in inches. A 10 mm column becomes 37.8, rounded to 38 pixels; a 10 mm row
// becomes about 28.35 points.
constexpr double pxPerMm = 96.0 / 25.4;
constexpr double ptPerMm = 72.0 / 25.4;
constexpr double inchPerMm = 1.0 / 25.4;

} // namespace

void writeXlsx(const PreparedPage& page, const XlsxExportSettings&, const std::string& path) {
    const PageGrid grid = buildPageGrid(page);
    writeFileAtomically(path, [&](const std::string& tmp) {
        // Declared before the workbook so that it is destroyed after it: if a check throws, the
        // workbook is closed during unwinding while standard error is still silenced.
        const xlsx::QuietLibrary quiet;
        WorkbookPtr wb(workbook_new(tmp.c_str()));
        if (!wb)
            throw ReportError("Não foi possível criar a planilha \"" + fs::shown(path) + "\"");
        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), "Página 1");
        if (!ws)
            throw ReportError("Não foi possível criar a planilha \"" + fs::shown(path) + "\"");

        const auto& s = page.setup;
        if (s.isA4())
            worksheet_set_paper(ws, 9);
        if (s.orientation == Orientation::Landscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        worksheet_set_margins(ws, s.marginLeft * inchPerMm, s.marginRight * inchPerMm,
                              s.marginTop * inchPerMm, s.marginBottom * inchPerMm);
        worksheet_fit_to_pages(ws, 1, 1);
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);

        for (std::size_t c = 0; c < grid.columnWidths.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            // Widths are positive: adding a half rounds them, as in the files written so far.
            // NOLINTNEXTLINE(bugprone-incorrect-roundings)
            const auto px = static_cast<std::uint32_t>(grid.columnWidths[c] * pxPerMm + 0.5);
            check(worksheet_set_column_pixels(ws, col, col, px, nullptr), path);
        }
        for (std::size_t r = 0; r < grid.rowHeights.size(); ++r)
            check(worksheet_set_row(ws, static_cast<lxw_row_t>(r), grid.rowHeights[r] * ptPerMm,
                                    nullptr),
                  path);

        Formats formats(wb.get());
        std::string scratch;
        for (const auto& cell : grid.cells) {
            const auto r = static_cast<lxw_row_t>(cell.row);
            const auto c = static_cast<lxw_col_t>(cell.col);
            const std::string text = cell.object ? cell.object->text : std::string();
            const auto figure = parseFigureText(text);
            lxw_format* f = formats.get(cell.object, figure.has_value(), cell.ruleAbove);
            // The library takes the last row and column inclusively: a cell at row 2 spanning 3
            // rows ends at row 4. The merge fills its range with empty text, so the real content
            // has to be written to the first cell afterwards. A single cell is not a range and
            // would be refused.
            if (cell.rowSpan > 1 || cell.colSpan > 1)
                check(worksheet_merge_range(ws, r, c, static_cast<lxw_row_t>(r + cell.rowSpan - 1),
                                            static_cast<lxw_col_t>(c + cell.colSpan - 1), "", f),
                      path);
            if (figure)
                check(worksheet_write_number(ws, r, c, *figure, f), path);
            else if (!text.empty())
                check(worksheet_write_string(ws, r, c, xlsx::cellText(text, scratch), f), path);
            else
                check(worksheet_write_blank(ws, r, c, f), path);
        }
        xlsx::closeWorkbook(std::move(wb), path);
    });
}

} // namespace lumeto::reporting
