/*
 * Presents the chain grid to a table view as a list of lines, each one either a section heading or
 * a figure row. setGrid and sortRows rebuild that list through layoutLines, while grid_ keeps its
 * own order, so a sort changes only the mapping between model rows and grid rows. Code outside has
 * to go through gridRow and modelRow to cross between the two. Both changes are model resets,
 * which drop the view's selection; a caller that wants it kept must restore it.
 */
#include "dashboard/StoresGridModel.h"

#include "detail/GridPresentation.h"
#include "platform/ui/QtText.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace lumeto::dashboard {

namespace {

using ui::qs;

QColor qcolor(resources::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Two blanks per level, as the board steps its sub-rows in.
QString indented(const StoresRowDef& def) {
    // Four spaces for each level: a row at level 2 is set in by eight, one at level 0 not at all.
    return QString(def.level * 4, QLatin1Char(' ')) + qs(def.caption);
}

} // namespace

StoresGridModel::StoresGridModel(QObject* parent) : QAbstractTableModel(parent) {}

QString StoresGridModel::captionTitle() {
    return qs(kCaptionTitle);
}

QString StoresGridModel::chainTitle() {
    return qs(kChainTitle);
}

void StoresGridModel::setFont(const QFont& font) {
    beginResetModel();
    font_ = font;
    endResetModel();
}

void StoresGridModel::setGrid(StoresGrid grid) {
    beginResetModel();
    grid_ = std::move(grid);
    // A new grid starts in board order, whatever column the former one was sorted by.
    sortColumn_.reset();
    // Must follow the move, as the order is worked out from grid_.
    layoutLines(storesRowOrder(grid_, std::nullopt, false));
    endResetModel();
}

void StoresGridModel::sortRows(std::optional<std::size_t> gridColumn, bool descending) {
    beginResetModel();
    sortColumn_ = gridColumn;
    descending_ = descending;
    layoutLines(storesRowOrder(grid_, gridColumn, descending));
    endResetModel();
}

// order lists grid rows by place, and each section reads only its own stretch of it, so it must
// keep every row within its section. With sections of 3 and 2 rows, the second starts at place 3
// and the lines are a heading, three figures, a heading and two figures.
void StoresGridModel::layoutLines(const std::vector<std::size_t>& order) {
    lines_.clear();
    // An empty grid shows no headings either.
    if (grid_.rows.empty())
        return;
    const auto sections = storesSections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        lines_.push_back({s, std::nullopt, 0});
        for (std::size_t i = 0; i < sections[s].count; ++i)
            lines_.push_back({s, order[sections[s].first + i], int(i)});
    }
}

int StoresGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int StoresGridModel::columnCount(const QModelIndex& parent) const {
    // The extra column is the caption. Without stores there are no columns at all, not even that
    // one.
    return parent.isValid() || grid_.stores.empty() ? 0 : int(grid_.columnCount()) + 1;
}

std::optional<std::size_t> StoresGridModel::gridRow(int modelRow) const {
    if (modelRow < 0 || modelRow >= int(lines_.size()))
        return std::nullopt;
    return lines_[std::size_t(modelRow)].row;
}

// A heading has no row and so equals no number, which lets the search pass over it.
int StoresGridModel::modelRow(std::size_t gridRow) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].row == gridRow)
            return int(i);
    return -1;
}

bool StoresGridModel::isHeading(int modelRow) const {
    return modelRow >= 0 && modelRow < int(lines_.size()) && !lines_[std::size_t(modelRow)].row;
}

// Model column 1 is grid column 0, the first store.
std::optional<std::size_t> StoresGridModel::gridColumn(int modelColumn) {
    if (modelColumn <= 0)
        return std::nullopt;
    return std::size_t(modelColumn - 1);
}

QVariant StoresGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(lines_.size()) || index.column() >= columnCount())
        return {};
    const Line& line = lines_[std::size_t(index.row())];
    const StoresSectionDef& section = storesSections()[line.section];
    // A heading has its name in column 0 alone, but its colours in every column, so the band runs
    // the full width.
    if (!line.row) {
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? qs(section.name) : QString();
        case Qt::BackgroundRole:
            return QBrush(qcolor(section.heading));
        case Qt::ForegroundRole:
            return QBrush(qcolor(resources::kHeadingText));
        case Qt::FontRole: {
            QFont f = font_;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    const StoresGrid::Row& row = grid_.rows[*line.row];
    const auto column = gridColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return column ? qs(grid_.cell(*line.row, *column).text) : indented(*row.def);
    case Qt::ToolTipRole:
        return column ? QVariant() : QVariant(qs(row.def->section + " › " + row.def->caption));
    case Qt::TextAlignmentRole:
        return int((column ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The caption returns no colour, which leaves it to the view's own text colour.
        return column ? QVariant(QBrush(qcolor(grid_.cell(*line.row, *column).colour)))
                      : QVariant();
    case Qt::FontRole:
        if (row.def->bold) {
            QFont f = font_;
            f.setBold(true);
            return f;
        }
        return font_;
    case Qt::BackgroundRole:
        // Striped as the detail grid is, counted from each section's first figure.
        if (detail::isShadedRow(line.stripe + 1, false))
            return QBrush(detail::rowShade());
        return {};
    default:
        return {};
    }
}

QVariant StoresGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Roles other than the text, and the vertical header, keep Qt's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return captionTitle();
    const auto column = gridColumn(section);
    // With three stores, sections 1 to 3 are stores, 4 is the chain and anything beyond is empty.
    if (!column || *column > grid_.stores.size())
        return {};
    return *column == grid_.stores.size() ? chainTitle() : qs(grid_.stores[*column]);
}

} // namespace lumeto::dashboard
