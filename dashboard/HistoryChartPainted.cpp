// The history chart painted with QPainter, for the build without Qt Charts:
// the same lines, breaks, colours, axes and title as HistoryChart.cpp.
#include "dashboard/HistoryChart.h"
#include "dashboard/StoresChartLook.h"

#include "platform/ui/DesignFonts.h"
#include "platform/ui/QtText.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace lumeto::dashboard {

using namespace chartlook;

namespace {

constexpr int kTicks = 5;
constexpr int kDateTicks = 6;
// The height of one legend row, used both to reserve room in plotRect() and to step down in
// paint().
constexpr int kLegendRow = 18;

struct Range {
    double bottom = 0, top = 1;
};

// Finds the lowest and highest value present and lets axisRange() choose the axis. With no values
// low stays above high, and both become 0. When low is more than twice the spread, the bottom
// moves up near it: 100 to 110 gives max(0, 100 - 2 - 1) = 97.
Range valueRange(const std::vector<HistoryChart::Line>& lines) {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const auto& line : lines)
        for (const auto& v : line.values)
            if (v) {
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
    if (low > high)
        low = high = 0;
    Range r;
    axisRange(low, high, r.bottom, r.top);
    if (low > 0 && low > (high - low) * 2)
        r.bottom = std::max(0.0, low - (high - low) * 0.2 - 1);
    return r;
}

} // namespace

// The palette's white Window colour together with the auto fill gives the widget its background.
// clearHistory() comes last and starts the chart empty.
HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
    ui::ensureDesignFonts();
    setObjectName(QStringLiteral("HistoryChart"));
    setAutoFillBackground(true);
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    clearHistory();
}

// Nothing is prepared here: paint() works everything out from the lines and the history each time.
void HistoryChart::redraw() {
    update();
}

// Reserves one legend row for every five lines, rounded up, so 6 lines take (6 + 4) / 5 = 2 rows.
// At 1200 x 560 the plot then ends at x 1150 and y 560 - 40 - 36 = 484.
QRect HistoryChart::plotRect(const QSize& size) const {
    const int legendRows = int(lines_.size() + 4) / 5;
    // Room at the right for half of the last date's text.
    return QRect(QPoint(90, 30),
                 QPoint(size.width() - 50, size.height() - 40 - legendRows * kLegendRow));
}

std::optional<std::size_t> HistoryChart::dateAt(const QPoint& point) const {
    const QRect plot = plotRect(size());
    if (history_.dates.empty() || !plot.contains(point))
        return std::nullopt;
    const std::size_t n = history_.dates.size();
    // A single date owns the whole plot; the step below would divide by zero.
    if (n == 1)
        return 0;
    // The same spacing as xOf() in paint(), so the pointer finds the day drawn under it. With 11
    // dates on a width of 1000 the step is 100, and a point 260 from the left rounds from 2.6 to
    // day 3.
    const double step = double(plot.width()) / double(n - 1);
    return std::size_t(
        std::clamp<long long>(std::llround((point.x() - plot.left()) / step), 0, (long long)n - 1));
}

// Draws the whole chart for any size, both for the widget and for image(). The order matters: the
// grid comes before the lines so that they lie on top of it.
void HistoryChart::paint(QPainter& p, const QSize& size) const {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(titleFont());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 4, size.width(), 20), Qt::AlignCenter, title_);
    const QRect plot = plotRect(size);
    const Range range = valueRange(lines_);
    // Pixels grow downwards, so the bottom value maps to the plot's lower edge and larger values
    // go up. The range's top must differ from its bottom, as their difference is the divisor.
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - range.bottom) / (range.top - range.bottom) * plot.height();
    };
    const std::size_t n = history_.dates.size();
    // Spreads the days evenly from edge to edge; a single day sits in the middle.
    const auto xOf = [&](std::size_t i) {
        return n <= 1 ? plot.center().x()
                      : plot.left() + double(plot.width()) * double(i) / double(n - 1);
    };
    const QLocale locale(QString::fromStdString(FormatSettings::current().name));
    p.setFont(tahoma(8));
    for (int t = 0; t <= kTicks; ++t) {
        const double v = range.bottom + (range.top - range.bottom) * t / kTicks;
        const double y = yOf(v);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   locale.toString(v, 'f', 0));
    }
    p.setPen(Qt::black);
    p.drawRect(plot);
    if (n > 0) {
        const int ticks = int(std::min<std::size_t>(n, kDateTicks));
        for (int t = 0; t < ticks; ++t) {
            // Spreads the labels over the dates with whole-number division, always naming the
            // first and, with two or more, the last. Ten dates and six ticks give days 0, 1, 3, 5,
            // 7 and 9.
            const std::size_t i =
                ticks == 1 ? 0 : (n - 1) * std::size_t(t) / std::size_t(ticks - 1);
            const double x = xOf(i);
            p.drawText(QRectF(x - 45, plot.bottom() + 4, 90, 16), Qt::AlignCenter,
                       ui::qs(FormatSettings::current().formatDate(history_.dates[i])));
        }
    }
    for (const Line& line : lines_) {
        QPen pen(line.color);
        pen.setWidthF(line.store == HistoryGap::kChain ? 2.5 : 1.5);
        p.setPen(pen);
        p.setBrush(line.color);
        QPainterPath path;
        bool open = false;
        // Checks the bound as well, since it is asked about the day after the last one.
        const auto has = [&](std::size_t i) { return i < line.values.size() && line.values[i]; };
        for (std::size_t i = 0; i < line.values.size(); ++i) {
            if (!line.values[i]) {
                // The next value then starts with moveTo(), which leaves the gap unjoined.
                open = false;
                continue;
            }
            const QPointF at(xOf(i), yOf(*line.values[i]));
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            // A day alone between gaps still shows, as a dot.
            const bool alone = !open && !has(i + 1);
            // Set only after the test for a lone day, which needs to know whether the previous day
            // had a value.
            open = true;
            if (n <= kDotsUpTo || alone)
                p.drawEllipse(at, 2.5, 2.5);
        }
        // The dots needed the brush; left on, it would fill the area the path encloses.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    int x = plot.left();
    int y = plot.bottom() + 26;
    for (const Line& line : lines_) {
        // Each entry takes 150 pixels, and one that would pass the right edge starts a new row at
        // the plot's left.
        if (x + 150 > size.width()) {
            x = plot.left();
            y += kLegendRow;
        }
        p.fillRect(QRect(x, y + 5, 14, 4), line.color);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 18, y, 130, kLegendRow - 2), Qt::AlignLeft | Qt::AlignVCenter,
                   line.name);
        x += 150;
    }
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size());
}

// A new image holds undefined pixels, but paint() first fills the full size with white.
QImage HistoryChart::image(const QSize& size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paint(p, size);
    return image;
}

} // namespace lumeto::dashboard
