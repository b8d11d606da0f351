#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <vector>

class QTableView;

namespace lumeto::detail {

// What the fitting of the columns needs to know of one column.
struct FitColumn {
    int captionWidth = 0; // the title followed by "A", in the grid's font
    int weight = 0;       // characters of a long text column; 0 for the others
    int valueWidth = 0;   // the widest value shown, with the cell's margins
    // Numbers, dates and short text are shown whole: caption or widest value.
    bool whole() const { return weight == 0; }
};

// The widths of the columns. Numbers, dates and short text get their caption
// or their widest value, whichever is wider; long text columns start at their
// caption and share the free width (client width less all that and one pixel
// of line per column) in proportion to their sizes, truncated toward zero.
// With no long text the free width is shared out evenly. When the free width
// is negative nothing is cut that must stay whole: long text gets its widest
// value up to `textFloor` pixels, and the grid scrolls sideways.
std::vector<int> fitColumnWidths(const std::vector<FitColumn>& columns, int clientWidth,
                                 int textFloor, bool columnLines);

// Sizes the columns of a grid over a DetailGridModel once, as on show. The
// widest values come from the rows in view: every row of a small table; of a
// large one the first rows and, for numbers, the smallest and largest value.
void fitColumns(QTableView& grid);

// The pixels a cell's text may take in a column of that width without being cut.
int cellTextRoom(const QTableView& grid, int sectionWidth);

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
