#include "detail/DetailPrint.h"

#include "detail/DetailExport.h"
#include "detail/DetailSession.h"
#include "platform/format/ServiceText.h"
#include "platform/memtable/MemTable.h"
#include "platform/report/PagePainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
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

// Text widths in millimetres in one font, measured as the page painter
// draws them (at print resolution, without hinting).
class TextMeasure {
public:
    explicit TextMeasure(const reporting::Font& f)
        : device_(1, 1, QImage::Format_RGB32),
          metrics_((prepare(device_), reporting::qtFont(f, kPixelsPerMm, device_.logicalDpiY())),
                   &device_) {}
    double operator()(const std::string& text) const {
        return metrics_.horizontalAdvance(QString::fromStdString(text)) / kPixelsPerMm;
    }

private:
    static constexpr double kDpi = 600;
    static constexpr double kPixelsPerMm = kDpi / 25.4;
    static QImage& prepare(QImage& device) {
        device.setDotsPerMeterX(static_cast<int>(std::lround(kDpi / 0.0254)));
        device.setDotsPerMeterY(static_cast<int>(std::lround(kDpi / 0.0254)));
        return device;
    }
    QImage device_;
    QFontMetricsF metrics_;
};

// Room between two columns' texts: the titles keep half of it at each side.
constexpr double kColumnGap = 2.5;
// A large table is measured on rows spread over it.
constexpr int kMeasuredRows = 2000;

// Each column as wide as its widest text (title or value) and the gap. What
// is left of the page goes to the text columns; when the page is too narrow
// the text columns give way first, numbers and dates last.
using Columns = DetailPages::Columns;

Columns layColumns(const memtable::MemTable* table, const reporting::SheetTable& sheet,
                   double room) {
    Columns out;
    const std::size_t count = sheet.headers.size();
    const TextMeasure titleWidth(font(8, true));
    const TextMeasure cellWidth(font(8, false));
    const ReportObject probe = memo("", {0, 0, 10, kRowHeight}, font(8, false));
    const double cellGaps = probe.rect.width - reporting::textRoomMm(probe);
    const int rows = table->recordCount();
    const int step = std::max(1, rows / kMeasuredRows);
    std::vector<double> need(count);
    std::vector<bool> text(count);
    for (std::size_t c = 0; c < count; ++c) {
        const auto type = table->fieldDef(static_cast<int>(c)).type;
        text[c] = memtable::isTextType(type);
        out.align.push_back(memtable::isNumericType(type) ? reporting::HAlign::Right
                                                          : reporting::HAlign::Left);
        double widest = titleWidth(sheet.headers[c]);
        for (int r = 0; r < rows; r += step)
            widest = std::max(widest, cellWidth(table->displayTextAt(r, static_cast<int>(c))));
        // A little over the measure, so that rounding never cuts a letter.
        need[c] = widest + cellGaps + kColumnGap + 0.2;
    }
    const auto sum = [&](bool ofText) {
        double s = 0;
        for (std::size_t c = 0; c < count; ++c)
            s += text[c] == ofText ? need[c] : 0;
        return s;
    };
    const double textNeed = sum(true), otherNeed = sum(false);
    double textScale = 1, otherScale = 1;
    if (textNeed + otherNeed <= room) {
        // Spare room widens the text columns (all columns when there are none).
        if (textNeed > 0)
            textScale = (room - otherNeed) / textNeed;
        else if (otherNeed > 0)
            otherScale = room / otherNeed;
    } else if (otherNeed < room) {
        textScale = (room - otherNeed) / textNeed;
    } else {
        textScale = otherScale = room / (textNeed + otherNeed);
    }
    double x = kMargin;
    for (std::size_t c = 0; c < count; ++c) {
        const double w = need[c] * (text[c] ? textScale : otherScale);
        out.left.push_back(x);
        out.width.push_back(w);
        x += w;
    }
    return out;
}

} // namespace

DetailPages::DetailPages(const DetailSession& session, std::string_view title) : session_(session) {
    setup_.marginLeft = setup_.marginTop = setup_.marginRight = setup_.marginBottom = kMargin;
    const double room = setup_.paperWidth - 2 * kMargin;
    const double footerTop = setup_.paperHeight - kMargin - kFooterHeight;
    perPage_ = static_cast<int>((footerTop - kRowsTop) / kRowHeight);

    const memtable::MemTable* table = session.table();
    rows_ = table ? table->recordCount() : 0;
    // The total lines take rows' places after the last row.
    closing_ = session.closingLines();
    const int lines = rows_ + static_cast<int>(closing_.size());
    pages_ = std::max(1, (lines + perPage_ - 1) / perPage_);
    reporting::SheetTable sheet = detailSheet(session, title);
    if (table)
        cols_ = layColumns(table, sheet, room);
    heading_ = sheet.titleLines.front();
    headers_ = std::move(sheet.headers);
}

PreparedPage DetailPages::page(int index) const {
    const double room = setup_.paperWidth - 2 * kMargin;
    const double footerTop = setup_.paperHeight - kMargin - kFooterHeight;
    const memtable::MemTable* table = session_.table();
    const int p = std::clamp(index, 0, pages_ - 1);
    PreparedPage page;
    page.setup = setup_;
    auto& o = page.objects;
    o.push_back(memo(heading_, {kMargin, kHeadingTop, room, kHeadingHeight}, font(10, true)));
    for (std::size_t c = 0; c < cols_.left.size(); ++c)
        o.push_back(memo(headers_[c],
                         {cols_.left[c] + kColumnGap / 2, kTitlesTop,
                          std::max(0.0, cols_.width[c] - kColumnGap), kTitlesHeight},
                         font(8, true), cols_.align[c]));
    o.push_back(rule(kMargin, kRowsTop - 0.25, room));
    double y = kRowsTop;
    const int first = p * perPage_;
    const int end = std::min(rows_, first + perPage_);
    for (int row = first; row < end; ++row, y += kRowHeight) {
        // Rows are numbered from 1: the second, fourth... are shaded, as
        // in the grid. Each cell carries the shade, so that the page's
        // spreadsheet and HTML forms keep both.
        const bool shaded = (row + 1) % 2 == 0;
        for (std::size_t c = 0; c < cols_.left.size(); ++c) {
            ReportObject cell = memo(
                text::inertCell(table->displayTextAt(row, static_cast<int>(c))),
                {cols_.left[c], y, cols_.width[c], kRowHeight}, font(8, false), cols_.align[c]);
            if (shaded)
                cell.fill = reporting::colors::buttonFace;
            o.push_back(std::move(cell));
        }
    }
    if (p == pages_ - 1) {
        o.push_back(rule(kMargin, y + 0.25, room));
        for (const std::string& line : closing_) {
            o.push_back(memo(line, {kMargin, y + 0.5, room, kRowHeight}, font(8, true),
                             reporting::HAlign::Right));
            y += kRowHeight;
        }
    }
    o.push_back(memo("Página " + std::to_string(p + 1) + " de " + std::to_string(pages_),
                     {kMargin, footerTop, room, kFooterHeight}, font(8, false),
                     reporting::HAlign::Right));
    return page;
}

} // namespace lumeto::detail
