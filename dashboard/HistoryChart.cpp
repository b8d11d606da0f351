#include "dashboard/HistoryChart.h"
#include "dashboard/StoresChartLook.h"

#include "platform/ui/DesignFonts.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <limits>

namespace lumeto::dashboard {

using namespace chartlook;

namespace {

// The axis reads local time: noon of the day keeps any zone's shift inside it.
qreal dayX(DateDays date) {
    return qreal(QDateTime(QDate(1970, 1, 1).addDays(date), QTime(12, 0)).toMSecsSinceEpoch());
}

QDateTime edge(DateDays date) {
    return QDateTime(QDate(1970, 1, 1).addDays(date), QTime(0, 0));
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent) : QChartView(parent) {
    ui::ensureDesignFonts();
    setObjectName(QStringLiteral("HistoryChart"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setTitleFont(titleFont());
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(tahoma(8));
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QString::fromStdString(FormatSettings::current().name)));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    axisX_ = new QDateTimeAxis;
    axisX_->setLabelsFont(tahoma(8));
    axisX_->setFormat(QStringLiteral("dd/MM/yyyy"));
    chart->addAxis(axisX_, Qt::AlignBottom);
    axisY_ = new QValueAxis;
    axisY_->setLabelsFont(tahoma(8));
    axisY_->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisY_, Qt::AlignLeft);

    QChart* own = this->chart();
    setChart(chart);
    delete own;
    clearHistory();
}

void HistoryChart::redraw() {
    QChart* c = chart();
    c->removeAllSeries();
    c->setTitle(title_);
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const Line& line : lines_) {
        // One series per run of days with a value: a missing day breaks the line.
        QLineSeries* run = nullptr;
        bool first = true;
        // A day alone between gaps still shows, as a dot.
        const auto close = [&run] {
            if (run && run->count() == 1)
                run->setPointsVisible(true);
            run = nullptr;
        };
        for (std::size_t i = 0; i < line.values.size(); ++i) {
            if (!line.values[i]) {
                close();
                continue;
            }
            if (!run) {
                run = new QLineSeries;
                run->setName(line.name);
                QPen pen(line.color);
                pen.setWidthF(line.store == HistoryGap::kChain ? 2.5 : 1.5);
                run->setPen(pen);
                // Each day a dot while they are few enough to tell apart.
                run->setPointsVisible(history_.dates.size() <= kDotsUpTo);
                run->setMarkerSize(line.store == HistoryGap::kChain ? 6 : 5);
                c->addSeries(run);
                run->attachAxis(axisX_);
                run->attachAxis(axisY_);
                // The legend names each line once.
                const auto markers = c->legend()->markers(run);
                for (QLegendMarker* m : markers)
                    m->setVisible(first);
                first = false;
            }
            run->append(dayX(history_.dates[i]), *line.values[i]);
            low = std::min(low, *line.values[i]);
            high = std::max(high, *line.values[i]);
        }
        close();
        if (first) {
            // A line without a single value is still named in the legend.
            auto* empty = new QLineSeries;
            empty->setName(line.name + QStringLiteral(" (sem valores)"));
            empty->setPen(QPen(line.color));
            c->addSeries(empty);
            empty->attachAxis(axisX_);
            empty->attachAxis(axisY_);
        }
    }
    if (low > high)
        low = high = 0;
    double bottom = 0;
    double top = 1;
    axisRange(low, high, bottom, top);
    // Figures far from zero read better on a range around them.
    if (low > 0 && low > (high - low) * 2)
        bottom = std::max(0.0, low - (high - low) * 0.2 - 1);
    axisY_->setRange(bottom, top);
    // From the first day's noon to the last's, so the end labels are those days.
    if (history_.dates.size() < 2) {
        const DateDays day = history_.dates.empty() ? 0 : history_.dates.front();
        axisX_->setRange(edge(day), edge(day + 1));
    } else {
        axisX_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(dayX(history_.dates.front()))),
                         QDateTime::fromMSecsSinceEpoch(qint64(dayX(history_.dates.back()))));
    }
    axisX_->setTickCount(std::clamp(int(history_.dates.size()), 2, 7));
    // A removed series invalidates its line's bounds only, not its dots' edges,
    // which would stay on screen as slivers of the last chart.
    viewport()->update();
}

std::optional<std::size_t> HistoryChart::dateAt(const QPoint& point) const {
    if (history_.dates.empty() || !chart()->plotArea().contains(point))
        return std::nullopt;
    const QPointF value = chart()->mapToValue(point);
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(value.x())).date();
    const qint64 i = QDate(1970, 1, 1).daysTo(day) - history_.dates.front();
    return std::size_t(std::clamp<qint64>(i, 0, qint64(history_.dates.size()) - 1));
}

QImage HistoryChart::image(const QSize& size) const {
    return chartImage(chart(), size);
}

} // namespace lumeto::dashboard
