#include "detail/GridPresentation.h"

#include "detail/DetailGridModel.h"
#include "platform/memtable/MemTable.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace lumeto::detail {

namespace {

// Up to this many characters a text column is short and shown whole ("Cor").
constexpr int kShortText = 10;
// Of a larger table only this many first rows are measured.
constexpr int kSampleRows = 500;

// The margins the item delegate keeps on each side of a cell's text.
int textMargin(const QTableView& grid) {
    return grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
}

// The view rows worth measuring in one column.
std::vector<int> sampleRows(const memtable::MemTable& table, int column) {
    const int count = table.recordCount();
    std::vector<int> rows;
    for (int r = 0; r < std::min(count, kSampleRows); ++r)
        rows.push_back(r);
    const auto type = table.fieldDef(column).type;
    if (count <= kSampleRows || !memtable::isNumericType(type))
        return rows;
    // The longest numbers are at the ends of the range.
    int lo = -1;
    int hi = -1;
    double loValue = 0;
    double hiValue = 0;
    const bool integer = type == memtable::FieldType::Integer;
    for (int r = 0; r < count; ++r) {
        if (table.isNull(r, column))
            continue;
        const double v = integer ? table.integerAt(r, column) : table.floatAt(r, column);
        if (lo < 0 || v < loValue) {
            lo = r;
            loValue = v;
        }
        if (hi < 0 || v > hiValue) {
            hi = r;
            hiValue = v;
        }
    }
    for (const int r : {lo, hi})
        if (r >= 0)
            rows.push_back(r);
    return rows;
}

} // namespace

std::vector<int> fitColumnWidths(const std::vector<FitColumn>& columns, int clientWidth,
                                 int textFloor, bool columnLines) {
    std::vector<int> widths;
    if (columns.empty())
        return widths;
    long long used = 0;
    long long weights = 0;
    for (const auto& c : columns) {
        widths.push_back(c.whole() ? std::max(c.captionWidth, c.valueWidth) : c.captionWidth);
        used += widths.back();
        weights += c.weight;
    }
    if (columnLines)
        used += static_cast<long long>(columns.size());
    const long long freeWidth = clientWidth - used;
    if (freeWidth < 0) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!columns[i].whole())
                widths[i] = std::max(widths[i], std::min(columns[i].valueWidth, textFloor));
    } else if (weights != 0) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            widths[i] += static_cast<int>(freeWidth * columns[i].weight / weights);
    } else {
        const auto each = freeWidth / static_cast<long long>(columns.size());
        for (auto& w : widths)
            w += static_cast<int>(each);
    }
    return widths;
}

int cellTextRoom(const QTableView& grid, int sectionWidth) {
    // A Qt section holds its grid line.
    return sectionWidth - (grid.showGrid() ? 1 : 0) - 2 * textMargin(grid);
}

void fitColumns(QTableView& grid) {
    auto* model = qobject_cast<DetailGridModel*>(grid.model());
    if (!model || !model->table() || model->columnCount() == 0)
        return;
    const memtable::MemTable& table = *model->table();
    const QFontMetrics fm(grid.font());
    // Text is laid out in fractions of a pixel and cut when it is a fraction too wide.
    const QFontMetricsF exact(grid.font());
    const int margins = 2 * textMargin(grid) + 1;
    std::vector<FitColumn> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const auto& def = table.fieldDef(c);
        const bool longText = memtable::isTextType(def.type) && def.size > kShortText;
        qreal widest = 0;
        for (const int r : sampleRows(table, c))
            widest = std::max(widest, exact.horizontalAdvance(model->cellText(r, c)));
        columns.push_back({fm.horizontalAdvance(title + QLatin1Char('A')), longText ? def.size : 0,
                           widest > 0 ? static_cast<int>(std::ceil(widest)) + margins : 0});
    }
    const bool lines = grid.showGrid();
    // On show the vertical scroll bar may not be laid out yet: leave room for it.
    int client = grid.viewport()->width();
    QScrollBar* bar = grid.verticalScrollBar();
    if (!bar->isVisible() && grid.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        grid.verticalHeader()->length() > grid.viewport()->height())
        client -= grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    const auto widths = fitColumnWidths(columns, client,
                                        fm.horizontalAdvance(QString(20, QLatin1Char('n'))), lines);
    // A Qt section holds its grid line, which the widths above leave out.
    for (std::size_t c = 0; c < widths.size(); ++c)
        grid.horizontalHeader()->resizeSection(static_cast<int>(c),
                                               std::max(0, widths[c]) + (lines ? 1 : 0));
}

QColor rowShade() {
    return QColor(244, 247, 252);
}

void RowShadeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!isShadedRow(index.row() + 1, option.state & QStyle::State_Selected))
        return;
    painter->fillRect(option.rect, rowShade());
    QStyleOptionViewItem again(option);
    again.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, again, index);
}

} // namespace lumeto::detail
