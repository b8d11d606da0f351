#include "detail/DetailPrint.h"

#include "detail/DetailExport.h"
#include "detail/DetailSession.h"
#include "platform/memtable/MemTable.h"

#include <algorithm>
#include <numeric>

namespace lumeto::detail {

namespace {

using reporting::ObjectKind;
using reporting::PreparedPage;
using reporting::ReportObject;

constexpr double kMargin = 10;
constexpr double kHeadingTop = kMargin;
constexpr double kHeadingHeight = 6;
constexpr double kTitlesTop = kHeadingTop + kHeadingHeight + 1;
constexpr double kTitlesHeight = 5;
constexpr double kRowsTop = kTitlesTop + kTitlesHeight + 0.5;
constexpr double kRowHeight = 4.2;
constexpr double kFooterHeight = 5;

reporting::Font font(double points, bool bold) {
    reporting::Font f;
    f.family = "Arial";
    f.points = points;
    f.bold = bold;
    return f;
}

ReportObject memo(std::string text, reporting::RectMm rect, reporting::Font f,
                  reporting::HAlign align = reporting::HAlign::Left) {
    ReportObject o;
    o.kind = ObjectKind::Memo;
    o.text = std::move(text);
    o.rect = rect;
    o.font = std::move(f);
    o.halign = align;
    o.valign = reporting::VAlign::Center;
    return o;
}

ReportObject rule(double x, double y, double width) {
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.rect = {x, y, width, 0};
    o.color = reporting::colors::black;
    return o;
}

struct Columns {
    std::vector<double> left;
    std::vector<double> width;
    std::vector<reporting::HAlign> align;
};

Columns layColumns(const memtable::MemTable* table, const reporting::SheetTable& sheet,
                   double room) {
    Columns out;
    const double total = std::accumulate(sheet.columnWidths.begin(), sheet.columnWidths.end(), 0.0);
    double x = kMargin;
    for (std::size_t c = 0; c < sheet.columnWidths.size(); ++c) {
        const double w = total > 0 ? sheet.columnWidths[c] / total * room : 0;
        out.left.push_back(x);
        out.width.push_back(w);
        const auto type = table->fieldDef(static_cast<int>(c)).type;
        out.align.push_back(memtable::isNumericType(type) ? reporting::HAlign::Right
                                                          : reporting::HAlign::Left);
        x += w;
    }
    return out;
}

} // namespace

std::vector<PreparedPage> detailPages(const DetailSession& session, std::string_view title) {
    reporting::PageSetup setup; // A4 landscape
    setup.marginLeft = setup.marginTop = setup.marginRight = setup.marginBottom = kMargin;
    const double room = setup.paperWidth - 2 * kMargin;
    const double footerTop = setup.paperHeight - kMargin - kFooterHeight;
    const int perPage = static_cast<int>((footerTop - kRowsTop) / kRowHeight);

    const memtable::MemTable* table = session.table();
    const int rows = table ? table->recordCount() : 0;
    // The total lines take rows' places after the last row.
    const std::vector<std::string> closing = session.closingLines();
    const int lines = rows + static_cast<int>(closing.size());
    const int pages = std::max(1, (lines + perPage - 1) / perPage);
    const reporting::SheetTable sheet = detailSheet(session, title);
    const Columns cols = table ? layColumns(table, sheet, room) : Columns{};
    const std::string heading = sheet.titleLines.front();

    std::vector<PreparedPage> out;
    out.reserve(static_cast<std::size_t>(pages));
    int row = 0;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        page.setup = setup;
        auto& o = page.objects;
        o.push_back(memo(heading, {kMargin, kHeadingTop, room, kHeadingHeight}, font(10, true)));
        for (std::size_t c = 0; c < cols.left.size(); ++c)
            o.push_back(memo(sheet.headers[c],
                             {cols.left[c], kTitlesTop, cols.width[c], kTitlesHeight},
                             font(8, true), cols.align[c]));
        o.push_back(rule(kMargin, kRowsTop - 0.25, room));
        double y = kRowsTop;
        for (int slot = 0; slot < perPage && row < rows; ++slot, ++row, y += kRowHeight) {
            // Rows are numbered from 1: the second, fourth... are shaded, as
            // in the grid. Each cell carries the shade, so that the page's
            // spreadsheet and HTML forms keep both.
            const bool shaded = (row + 1) % 2 == 0;
            for (std::size_t c = 0; c < cols.left.size(); ++c) {
                ReportObject cell = memo(table->displayTextAt(row, static_cast<int>(c)),
                                         {cols.left[c], y, cols.width[c], kRowHeight},
                                         font(8, false), cols.align[c]);
                if (shaded)
                    cell.fill = reporting::colors::buttonFace;
                o.push_back(std::move(cell));
            }
        }
        if (p == pages - 1) {
            o.push_back(rule(kMargin, y + 0.25, room));
            for (const std::string& line : closing) {
                o.push_back(memo(line, {kMargin, y + 0.5, room, kRowHeight}, font(8, true),
                                 reporting::HAlign::Right));
                y += kRowHeight;
            }
        }
        o.push_back(memo("Página " + std::to_string(p + 1) + " de " + std::to_string(pages),
                         {kMargin, footerTop, room, kFooterHeight}, font(8, false),
                         reporting::HAlign::Right));
        out.push_back(std::move(page));
    }
    return out;
}

} // namespace lumeto::detail
