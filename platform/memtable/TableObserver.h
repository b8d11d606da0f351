#pragma once

namespace lumeto::memtable {

// Lets a grid model follow a table without copying it. Row numbers are
// 0-based positions in the table's view (its current order and filter).
// Nothing is reported while the table's controls are disabled; enabling them
// again reports one reset if anything changed meanwhile.
class TableObserver {
public:
    virtual ~TableObserver() = default;

    // Around any change that moves rows: emptying, filter, ordering, opening, closing.
    virtual void beginReset() {}
    virtual void endReset() {}
    // Around the arrival of rows first..last at the end of the view (a post).
    virtual void beginAppendRows(int first, int last) {
        (void)first;
        (void)last;
    }
    virtual void endAppendRows() {}
    // The values of one row changed in place.
    virtual void rowChanged(int row) { (void)row; }
    // The current row moved.
    virtual void currentChanged() {}
};

} // namespace lumeto::memtable
