#pragma once

#include "resources/BoardLayout.h"

#include <QFont>
#include <QWidget>

#include <string_view>
#include <vector>

namespace lumeto::dashboard {

// Where a row's caption starts: inside its picture, and further in by level.
inline constexpr int kCaptionIndent = 6;
inline constexpr int kLevelIndent = 12;
// The caption font: the board's family at the rows' size.
QFont captionFont(int style);

// One column picture of the board, drawn instead of stored: the heading bar
// of each of its sections in the section's hue, the rows striped white and
// light grey, the row captions at the left (sub-rows indented, "Total Geral"
// in blue). The figures are labels laid over it on the same rows.
class SectionPicture : public QWidget {
    Q_OBJECT
public:
    SectionPicture(std::string_view picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect rectOf(const resources::Rect& r) const; // board coordinates to the picture's
    std::vector<const resources::BoardSection*> sections_;
    resources::Rect area_{};
};

// The stock-age turnover table: the navy header row and six striped rows.
class StockAgePicture : public QWidget {
    Q_OBJECT
public:
    explicit StockAgePicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The background of the top and side bars: a dark gradient, stretched.
class BarBackground : public QWidget {
    Q_OBJECT
public:
    BarBackground(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

inline QColor toQColor(resources::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace lumeto::dashboard
