#pragma once

#include "board/StoresGrid.h"

#ifdef LUMETO_NO_QTCHARTS
#include <QWidget>
#else
#include <QChartView>
#endif
#include <QImage>
#include <QString>

#include <vector>

class QBarSet;
class QPainter;
class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QStackedBarSeries;
class QValueAxis;

namespace lumeto::dashboard {

// A bar chart of one figure of the chain grid across the stores, in the
// store table's order: negative bars red, each bar's value written on it as
// the board writes it, the store names on the axis. Where Qt Charts is not
// built (the Windows DLL) the same chart is painted by StoresChartPainted.cpp.
#ifdef LUMETO_NO_QTCHARTS
using StoresChartBase = QWidget;
#else
using StoresChartBase = QChartView;
#endif
class StoresChart : public StoresChartBase {
    Q_OBJECT
public:
    explicit StoresChart(QWidget* parent = nullptr);

    struct Bar {
        QString store;
        double value = 0; // 0 where the figure is blank
        QString text;     // as the board writes it; empty where blank
        bool negative = false;
    };

    // Shows that row of the grid; an empty chart when row is out of range.
    void showRow(const StoresGrid& grid, std::size_t row);
    void clearRow();

    const std::vector<Bar>& bars() const { return bars_; }
    QString title() const;
    // The date (or dates) of the figures, which the title carries after the row.
    void setDateText(const QString& text) { dateText_ = text; }
    // "Estoque › Entradas" of the row shown; empty when none.
    const QString& rowName() const { return rowName_; }
#ifndef LUMETO_NO_QTCHARTS
    // The two sets of bars: the positive values, and the negative ones in red.
    QBarSet* positiveSet() const {
        return positive_;
    }
    QBarSet* negativeSet() const {
        return negative_;
    }
#endif
    // The value texts drawn on the bars, in store order.
    std::vector<QString> valueLabels() const;

    // The chart drawn at that size, as the PNG holds it.
    QImage image(const QSize& size) const;
    // Writes image(size) as PNG; raises reporting::ReportError when it cannot.
    void savePng(const QString& path, const QSize& size) const;

    static constexpr int kPngWidth = 1000;
    static constexpr int kPngHeight = 500;

protected:
    void resizeEvent(QResizeEvent* event) override;
#ifdef LUMETO_NO_QTCHARTS
    void paintEvent(QPaintEvent* event) override;
#endif

private:
    std::vector<Bar> bars_;
    QString dateText_;
    QString rowName_;
#ifdef LUMETO_NO_QTCHARTS
    void paint(QPainter& painter, const QSize& size) const;
    QString title_;
#else
    void placeValueLabels();

    QStackedBarSeries* series_ = nullptr;
    QBarSet* positive_ = nullptr;
    QBarSet* negative_ = nullptr;
    QBarCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::vector<QGraphicsSimpleTextItem*> labels_;
#endif
};

} // namespace lumeto::dashboard
