#include "detail/GridPresentation.h"

#include "detail/DetailGridModel.h"
#include "platform/memtable/MemTable.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace lumeto::detail {

std::vector<int> fitColumnWidths(const std::vector<FitColumn>& columns, int clientWidth,
                                 int fullWidth, int eightAWidth, bool columnLines) {
    std::vector<int> widths;
    if (columns.empty())
        return widths;
    long long used = 0;
    long long weights = 0;
    for (const auto& c : columns) {
        widths.push_back(c.captionWidth);
        used += c.captionWidth;
        weights += c.weight;
    }
    if (columnLines)
        used += static_cast<long long>(columns.size());
    const long long freeWidth = clientWidth - used;
    if (weights != 0) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            widths[i] += static_cast<int>(freeWidth * columns[i].weight / weights);
    } else {
        const int each = (fullWidth - eightAWidth) / static_cast<int>(columns.size());
        for (auto& w : widths)
            w = each;
    }
    return widths;
}

void fitColumns(QTableView& grid) {
    auto* model = qobject_cast<DetailGridModel*>(grid.model());
    if (!model || !model->table() || model->columnCount() == 0)
        return;
    const QFontMetrics fm(grid.font());
    std::vector<FitColumn> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const auto& def = model->table()->fieldDef(c);
        columns.push_back({fm.horizontalAdvance(title + QLatin1Char('A')),
                           memtable::isTextType(def.type) ? def.size : 0});
    }
    const bool lines = grid.showGrid();
    // On show the vertical scroll bar may not be laid out yet: leave room for it.
    int client = grid.viewport()->width();
    QScrollBar* bar = grid.verticalScrollBar();
    if (!bar->isVisible() && grid.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        grid.verticalHeader()->length() > grid.viewport()->height())
        client -= grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    const auto widths = fitColumnWidths(columns, client, grid.width(),
                                        fm.horizontalAdvance(QStringLiteral("AAAAAAAA")), lines);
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
