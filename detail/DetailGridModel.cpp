/*
 * Shows a MemTable to Qt views and passes the table's notices on as model signals. setTable
 * registers the model as the table's observer; from then on resets, appended rows, changed rows
 * and moves of the current row arrive through the private callbacks. Counts and cells are read
 * from the table on every call, so the begin and end notices must enclose the change they
 * announce.
 */
#include "detail/DetailGridModel.h"

#include "platform/format/ServiceText.h"
#include "platform/memtable/MemTable.h"

namespace lumeto::detail {

DetailGridModel::DetailGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The table can live on after the model and would otherwise keep notifying a destroyed observer.
DetailGridModel::~DetailGridModel() {
    if (table_)
        table_->removeObserver(this);
}

void DetailGridModel::setTable(memtable::MemTable* table) {
    if (table == table_)
        return;
    // The swap happens inside a reset, so that views drop their old indexes and ask the new table
    // for its counts.
    beginResetModel();
    if (table_)
        table_->removeObserver(this);
    table_ = table;
    if (table_)
        table_->addObserver(this);
    endResetModel();
}

int DetailGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children. An inactive table shows no rows but
    // keeps its columns.
    if (parent.isValid() || !table_ || !table_->active())
        return 0;
    return table_->recordCount();
}

int DetailGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table_)
        return 0;
    return table_->fieldCount();
}

QString DetailGridModel::cellText(int row, int column) const {
    if (!table_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // A text from the service may hold controls that would act on the window.
    return QString::fromStdString(text::inertCell(table_->displayTextAt(row, column)));
}

QVariant DetailGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !table_ || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const bool number = memtable::isNumericType(table_->fieldDef(index.column()).type);
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant DetailGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!table_ || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const auto& def = table_->fieldDef(section);
        return QString::fromStdString(def.displayLabel.empty() ? def.name : def.displayLabel);
    }
    // Titles stay left-aligned even over numbers, which data() aligns right.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DetailGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void DetailGridModel::beginReset() {
    beginResetModel();
}

void DetailGridModel::endReset() {
    endResetModel();
}

void DetailGridModel::beginAppendRows(int first, int last) {
    // Both bounds are inclusive: three rows appended to ten are 10 to 12. Qt needs this call
    // before rowCount() grows and endInsertRows after.
    beginInsertRows({}, first, last);
}

void DetailGridModel::endAppendRows() {
    endInsertRows();
}

void DetailGridModel::rowChanged(int row) {
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DetailGridModel::currentChanged() {
    // recNo counts from 1 and view rows from 0, so record 5 is row 4.
    emit currentRowChanged(table_ && table_->recNo() > 0 ? table_->recNo() - 1 : -1);
}

} // namespace lumeto::detail
