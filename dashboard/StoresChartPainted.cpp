// The stores chart painted with QPainter, for the build without Qt Charts:
// the same bars, colours, value texts, axis and title as StoresChart.cpp.
#include "dashboard/StoresChart.h"
#include "dashboard/StoresChartLook.h"

#include "platform/format/FormatSettings.h"
#include "platform/ui/DesignFonts.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumeto::dashboard {

using namespace chartlook;

namespace {

// Steps, not lines: five steps draw six lines, so an axis from 0 to 500 is marked at 0, 100, 200,
// 300, 400 and 500.
constexpr int kTicks = 5;

} // namespace

StoresChart::StoresChart(QWidget* parent) : QWidget(parent) {
    ui::ensureDesignFonts();
    setObjectName(QStringLiteral("StoresChart"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    clearRow();
}

QString StoresChart::title() const {
    return title_;
}

// Leaves dateText_ alone, so the dates hold for the next row shown.
void StoresChart::clearRow() {
    bars_.clear();
    rowName_.clear();
    title_ = QStringLiteral("Selecione uma linha para ver o gráfico das lojas");
    update();
}

// Copies what the drawing needs into bars_ and title_, so painting later does not go back to the
// grid. A row out of range leaves the cleared chart with its prompt.
void StoresChart::showRow(const StoresGrid& grid, std::size_t row) {
    clearRow();
    if (row >= grid.rows.size())
        return;
    const StoresGrid::Row& r = grid.rows[row];
    rowName_ = QString::fromStdString(r.def->section + " › " + r.def->caption);
    title_ = dateText_.isEmpty() ? rowName_ : rowName_ + QStringLiteral(" · ") + dateText_;
    for (std::size_t i = 0; i < r.cells.size() && i < grid.stores.size(); ++i) {
        const StoresCell& c = r.cells[i];
        bars_.push_back(Bar{QString::fromStdString(grid.stores[i]), c.value.value_or(0.0),
                            QString::fromStdString(c.text), c.value && *c.value < 0});
    }
    update();
}

// The texts come straight from bars_, since this form has no label objects; blank figures give
// empty strings.
std::vector<QString> StoresChart::valueLabels() const {
    std::vector<QString> out;
    for (const Bar& b : bars_)
        out.push_back(b.text);
    return out;
}

// Does all the drawing for both the screen and the PNG, from bars_, title_ and the size passed in.
// It must not read the widget's own size, or image would come out wrong.
void StoresChart::paint(QPainter& painter, const QSize& size) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QFont titleFont = tahoma(9, true), axisFont = tahoma(8), valueFont = tahoma(7);
    const QFontMetrics tm(titleFont), am(axisFont), vm(valueFont);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const QRect titleBox(0, 4, size.width(), tm.height());
    painter.drawText(titleBox, Qt::AlignCenter, title_);

    double low = 0, high = 0;
    for (const Bar& b : bars_) {
        low = std::min(low, b.value);
        high = std::max(high, b.value);
    }
    double bottom = 0, top = 1;
    axisRange(low, high, bottom, top);
    const QLocale locale(QString::fromStdString(FormatSettings::current().name));
    auto tickText = [&](double v) { return locale.toString(v, 'f', 0); };
    // The left margin follows the widest tick text, measured over all ticks because a negative
    // number at the bottom may be wider than the top one.
    int axisWidth = 0;
    for (int k = 0; k <= kTicks; ++k)
        axisWidth = std::max(axisWidth,
                             am.horizontalAdvance(tickText(bottom + (top - bottom) * k / kTicks)));
    // For 800 by 300 with axisWidth 40, a title 14 high and axis text 13 high, the plot runs from
    // x 52 to 792 and from y 25 to 279. The store names then take 281 to 294.
    const QRectF plot(axisWidth + 12, titleBox.bottom() + 8, size.width() - axisWidth - 20,
                      size.height() - titleBox.bottom() - 16 - am.height());
    // With no room for a plot, the title is all that is drawn.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // Maps a value to a y, bottom of the axis to bottom of the plot. The division holds because
    // axisRange puts top above bottom in each of its cases: 0 to 1 with no values, and 0 as top
    // when all are negative.
    auto yOf = [&](double v) {
        return plot.bottom() - (v - bottom) / (top - bottom) * plot.height();
    };

    painter.setFont(axisFont);
    for (int k = 0; k <= kTicks; ++k) {
        const double v = bottom + (top - bottom) * k / kTicks;
        const double y = yOf(v);
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - am.height() / 2.0, axisWidth + 6, am.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(v));
    }
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    // The empty axis is already drawn here; going on would divide by a count of zero.
    if (bars_.empty())
        return;
    // Each store has an equal slot, its bar taking the middle 60 percent, as setBarWidth(0.6) does
    // in the Qt Charts form. A plot 740 wide with 5 stores gives slots of 148 and bars of 88.8.
    const double slot = plot.width() / double(bars_.size());
    const double zero = yOf(0);
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const Bar& b = bars_[i];
        const double x = plot.left() + slot * double(i);
        const double end = yOf(b.value);
        // The rectangle needs its upper edge first: for a positive bar that is its end, for a
        // negative one the zero line.
        const QRectF bar(x + slot * 0.2, std::min(zero, end), slot * 0.6, std::abs(end - zero));
        painter.fillRect(bar, b.negative ? kNegative : kPositive);
        painter.setPen(Qt::black);
        painter.setFont(axisFont);
        painter.drawText(QRectF(x, plot.bottom() + 2, slot, am.height()), Qt::AlignCenter, b.store);
        if (b.text.isEmpty())
            continue;
        painter.setFont(valueFont);
        painter.setPen(b.negative ? kNegative : QColor(Qt::black));
        double y = b.negative ? end + kLabelGap : end - kLabelGap - vm.height();
        // Keeps the text inside the plot; the inner max keeps the bounds in order when the plot is
        // lower than the text.
        y = std::clamp(y, plot.top(), std::max(plot.top(), plot.bottom() - vm.height()));
        // The box reaches one slot to either side, so a value wider than its own slot has room and
        // stays centred on the bar.
        painter.drawText(QRectF(x - slot, y, slot * 3, vm.height()), Qt::AlignCenter, b.text);
    }
}

void StoresChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, size());
}

void StoresChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout is worked out from the size at each painting, so a repaint is all a resize needs.
    update();
}

QImage StoresChart::image(const QSize& size) const {
    // The new image's pixels are undefined until paint fills them with white as its first drawing
    // step.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paint(painter, size);
    return image;
}

void StoresChart::savePng(const QString& path, const QSize& size) const {
    chartlook::savePng(image(size), path);
}

} // namespace lumeto::dashboard
