#pragma once

#include "platform/memtable/TableObserver.h"

#include <QAbstractTableModel>

namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::detail {

// The grid's data source: a view of the attached table in its current order
// and filter. Cells are read from the table when drawn, so the model holds
// nothing per row.
class DetailGridModel : public QAbstractTableModel, private memtable::TableObserver {
    Q_OBJECT
public:
    explicit DetailGridModel(QObject* parent = nullptr);
    ~DetailGridModel() override;

    // Attaches a table (nullptr detaches); the table must outlive the attachment.
    void setTable(memtable::MemTable* table);
    memtable::MemTable* table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cell as the grid shows it.
    QString cellText(int row, int column) const;

signals:
    // The table's current row moved; -1 when it has none.
    void currentRowChanged(int row);

private:
    void beginReset() override;
    void endReset() override;
    void beginAppendRows(int first, int last) override;
    void endAppendRows() override;
    void rowChanged(int row) override;
    void currentChanged() override;

    memtable::MemTable* table_ = nullptr;
};

} // namespace lumeto::detail
