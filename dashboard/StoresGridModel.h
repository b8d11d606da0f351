#pragma once

#include "board/StoresGrid.h"

#include <QAbstractTableModel>
#include <QFont>

#include <optional>
#include <vector>

namespace lumeto::dashboard {

// The chain grid as a table: column 0 the caption, then one column per store
// and "Rede"; each section's heading is a row of its own above its figures.
class StoresGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StoresGridModel(QObject* parent = nullptr);

    void setGrid(StoresGrid grid);
    // The font of the cells; bold rows and headings take its bold form.
    void setFont(const QFont& font);
    const StoresGrid& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Sorts each section's rows by a grid column (0 a store, stores the
    // chain); nullopt restores board order.
    void sortRows(std::optional<std::size_t> gridColumn, bool descending);
    std::optional<std::size_t> sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return descending_; }

    // The grid row shown at a model row; nullopt for a section heading.
    std::optional<std::size_t> gridRow(int modelRow) const;
    // The model row of a grid row; -1 when out of range.
    int modelRow(std::size_t gridRow) const;
    bool isHeading(int modelRow) const;
    // The grid column of a model column: nullopt for the caption column.
    static std::optional<std::size_t> gridColumn(int modelColumn);

    // Column 0's title.
    static QString captionTitle();
    static QString chainTitle();

private:
    struct Line {
        std::size_t section = 0;
        std::optional<std::size_t> row; // none: the section's heading
        int stripe = 0;                 // its place among the section's figures
    };
    void layoutLines(const std::vector<std::size_t>& order);

    StoresGrid grid_;
    QFont font_;
    std::vector<Line> lines_;
    std::optional<std::size_t> sortColumn_;
    bool descending_ = true;
};

} // namespace lumeto::dashboard
