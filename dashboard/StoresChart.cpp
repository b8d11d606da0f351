/*
 * Draws one row of the chain grid as Qt Charts bars, one per store, with each value written at the
 * end of its bar. The constructor builds the chart, series and axes once; showRow and clearRow
 * then refill them. bars_ and labels_ run in parallel by index, and placeValueLabels reads both to
 * set the texts by hand. It has to run again after anything that moves the plot: a new row, a
 * resize, a change of plot area or a rendering to an image.
 */
#include "dashboard/StoresChart.h"
#include "dashboard/StoresChartLook.h"

#include "platform/format/FormatSettings.h"
#include "platform/ui/DesignFonts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace lumeto::dashboard {

using namespace chartlook;

StoresChart::StoresChart(QWidget* parent) : QChartView(parent) {
    ui::ensureDesignFonts();
    setObjectName(QStringLiteral("StoresChart"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setTitleFont(tahoma(9, true));
    // The axis writes its numbers with the user's separators, as the board does.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QString::fromStdString(FormatSettings::current().name)));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    // Each store gets an entry in both sets, at least one of them 0. Stacked, the two share one
    // place on the axis, so a red bar stands centred over its store name just as a blue one does.
    series_ = new QStackedBarSeries;
    positive_ = new QBarSet(QStringLiteral("positivos"));
    positive_->setColor(kPositive);
    positive_->setBorderColor(kPositive);
    negative_ = new QBarSet(QStringLiteral("negativos"));
    negative_->setColor(kNegative);
    negative_->setBorderColor(kNegative);
    series_->append(positive_);
    series_->append(negative_);
    series_->setBarWidth(0.6);
    chart->addSeries(series_);

    axisX_ = new QBarCategoryAxis;
    axisX_->setLabelsFont(tahoma(8));
    axisX_->setGridLineVisible(false);
    chart->addAxis(axisX_, Qt::AlignBottom);
    series_->attachAxis(axisX_);
    axisY_ = new QValueAxis;
    axisY_->setLabelsFont(tahoma(8));
    axisY_->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisY_, Qt::AlignLeft);
    series_->attachAxis(axisY_);

    // The view made a chart of its own and lets go of it when given another.
    QChart* own = this->chart();
    // own is read before the switch, because afterwards this->chart() gives the new chart and the
    // old one could no longer be reached to free it.
    setChart(chart);
    delete own;
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeValueLabels(); });
    // Touches both sets, both axes and the title, so it can run only once all of them exist.
    clearRow();
}

QString StoresChart::title() const {
    return chart()->title();
}

// bars_ is emptied first: the axis and title changes below can move the plot area and so call
// placeValueLabels, whose loop then ends at once. dateText_ is kept, so dates set once serve every
// later row.
void StoresChart::clearRow() {
    bars_.clear();
    rowName_.clear();
    positive_->remove(0, positive_->count());
    negative_->remove(0, negative_->count());
    axisX_->clear();
    axisY_->setRange(0, 1);
    chart()->setTitle(QStringLiteral("Selecione uma linha para ver o gráfico das lojas"));
    for (auto* l : labels_)
        delete l;
    labels_.clear();
}

void StoresChart::showRow(const StoresGrid& grid, std::size_t row) {
    clearRow();
    if (row >= grid.rows.size())
        return;
    const StoresGrid::Row& r = grid.rows[row];
    rowName_ = QString::fromStdString(r.def->section + " › " + r.def->caption);
    chart()->setTitle(dateText_.isEmpty() ? rowName_
                                          : rowName_ + QStringLiteral(" · ") + dateText_);
    QStringList categories;
    double low = 0, high = 0;
    // Stops at the shorter of the two lists, so a cell past the last store gets no bar.
    for (std::size_t i = 0; i < r.cells.size() && i < grid.stores.size(); ++i) {
        const StoresCell& c = r.cells[i];
        // A blank figure becomes a bar of 0 that is not negative.
        Bar bar{QString::fromStdString(grid.stores[i]), c.value.value_or(0.0),
                QString::fromStdString(c.text), c.value && *c.value < 0};
        categories << bar.store;
        positive_->append(bar.negative ? 0.0 : bar.value);
        negative_->append(bar.negative ? bar.value : 0.0);
        low = std::min(low, bar.value);
        high = std::max(high, bar.value);
        bars_.push_back(std::move(bar));
    }
    axisX_->append(categories);
    double bottom = 0, top = 1;
    // low and high start at 0, so zero is always on the axis. Values of 350 and -80 give 420 and
    // 96 with the added room, rounded up to an axis from -100 to 500.
    axisRange(low, high, bottom, top);
    axisY_->setRange(bottom, top);

    // Blank figures get a label too, with empty text, so that labels_[i] always belongs to
    // bars_[i]. The chart is the parent item, which makes label positions chart coordinates, as
    // mapToPosition returns them.
    for (const Bar& bar : bars_) {
        auto* label = new QGraphicsSimpleTextItem(bar.text, chart());
        label->setFont(tahoma(7));
        label->setBrush(bar.negative ? kNegative : QColor(Qt::black));
        label->setZValue(10);
        labels_.push_back(label);
    }
    placeValueLabels();
}

std::vector<QString> StoresChart::valueLabels() const {
    std::vector<QString> out;
    for (const auto* l : labels_)
        out.push_back(l->text());
    return out;
}

void StoresChart::placeValueLabels() {
    const QRectF plot = chart()->plotArea();
    for (std::size_t i = 0; i < labels_.size() && i < bars_.size(); ++i) {
        const Bar& bar = bars_[i];
        QGraphicsSimpleTextItem* label = labels_[i];
        const QPointF end = chart()->mapToPosition(QPointF(double(i), bar.value), series_);
        const QRectF box = label->boundingRect();
        // y grows downwards: with a bar ending at 100 and a text 11 high, a positive value's text
        // starts at 86 and a negative one's at 103.
        double y = bar.negative ? end.y() + kLabelGap : end.y() - kLabelGap - box.height();
        // The upper bound is lifted to plot.top() when the plot is lower than the text, since
        // std::clamp needs its bounds in order.
        y = std::clamp(y, plot.top(), std::max(plot.top(), plot.bottom() - box.height()));
        label->setPos(end.x() - box.width() / 2, y);
    }
}

void StoresChart::resizeEvent(QResizeEvent* event) {
    // The base class fits the chart to the view first; the labels are then placed against the new
    // size.
    QChartView::resizeEvent(event);
    placeValueLabels();
}

QImage StoresChart::image(const QSize& size) const {
    // The cast is needed because chartImage resizes the chart and has the labels moved. It calls
    // placeValueLabels at the image's size and again once the old geometry is back, so the view
    // ends as it was.
    auto* self = const_cast<StoresChart*>(this);
    return chartImage(chart(), size, [self] { self->placeValueLabels(); });
}

void StoresChart::savePng(const QString& path, const QSize& size) const {
    // Qualified, because the bare name would find this member instead of the shared function.
    chartlook::savePng(image(size), path);
}

} // namespace lumeto::dashboard
