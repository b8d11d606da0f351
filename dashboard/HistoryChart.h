#pragma once

#include "board/FigureHistory.h"

#ifdef LUMETO_NO_QTCHARTS
#include <QWidget>
#else
#include <QChartView>
#endif
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class QDateTimeAxis;
class QMouseEvent;
class QPainter;
class QValueAxis;

namespace lumeto::dashboard {

// A line chart of a figure over time: one line per store shown and one for
// the chain, broken where a day's value is missing. Hovering tells the date
// and the values of the day nearest the pointer as the board writes them, or
// why they are missing. Where Qt Charts is not built (the Windows DLL) the
// same chart is painted by HistoryChartPainted.cpp.
#ifdef LUMETO_NO_QTCHARTS
using HistoryChartBase = QWidget;
#else
using HistoryChartBase = QChartView;
#endif
class HistoryChart : public HistoryChartBase {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent = nullptr);

    struct Line {
        QString name; // the store's caption, or "Rede"
        int store = HistoryGap::kChain;
        QColor color;
        std::vector<std::optional<double>> values; // one per date
    };

    // Shows the history's lines for those stores (indexes of site::stores(),
    // HistoryGap::kChain for the chain, which is left out when not summed).
    void showHistory(const FigureHistory& history, const std::vector<int>& stores);
    void clearHistory();

    const std::vector<Line>& lines() const { return lines_; }
    QString title() const { return title_; }
    // The date index nearest to a point of the widget; none off the dates.
    std::optional<std::size_t> dateAt(const QPoint& point) const;
    // "15/03/2019" and, one a line, each line's value or why it is missing.
    QString hoverText(std::size_t dateIndex) const;

    // The chart drawn at that size, as the PNG holds it.
    QImage image(const QSize& size) const;
    // Writes image(size) as PNG; raises reporting::ReportError when it cannot.
    void savePng(const QString& path, const QSize& size) const;

    static constexpr int kPngWidth = 1200;
    static constexpr int kPngHeight = 560;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
#ifdef LUMETO_NO_QTCHARTS
    void paintEvent(QPaintEvent* event) override;
#endif

private:
    // The lines and the title from the history; the view part draws them.
    void takeLines(const FigureHistory& history, const std::vector<int>& stores);
    void redraw();

    FigureHistory history_;
    std::vector<Line> lines_;
    QString title_;
#ifdef LUMETO_NO_QTCHARTS
    // The plot rectangle inside a picture of that size.
    QRect plotRect(const QSize& size) const;
    void paint(QPainter& painter, const QSize& size) const;
#else
    QDateTimeAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
#endif
};

} // namespace lumeto::dashboard
