#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <vector>

class QTableView;

namespace lumeto::detail {

// What the fitting of the columns needs to know of one column.
struct FitColumn {
    int captionWidth; // the title followed by "A", in the grid's font
    int weight;       // characters of a text column; 0 for numbers and dates
};

// The widths that fill the grid: each column gets its caption width, and the
// free width (client width less captions and one pixel of line per column)
// is shared by the text columns in proportion to their sizes, truncated
// toward zero. With no text column every width is (full width - eight "A") /
// count. The free width may be negative.
std::vector<int> fitColumnWidths(const std::vector<FitColumn>& columns, int clientWidth,
                                 int fullWidth, int eightAWidth, bool columnLines);

// Sizes the columns of a grid over a DetailGridModel once, as on show.
void fitColumns(QTableView& grid);

// The shade of every second row: the system colour of inactive window borders.
QColor rowShade();

// Rows are numbered from 1 in the table's current order and filter.
inline bool isShadedRow(int recNo, bool selected) {
    return recNo % 2 == 0 && !selected;
}

// Draws a cell the default way, then shades even rows that are not selected
// and draws the value again on top.
class RowShadeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace lumeto::detail
