#pragma once

#include "platform/memtable/Column.h"
#include "platform/memtable/FilterPredicate.h"
#include "platform/memtable/MemTable.h"
#include "platform/memtable/Ordering.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumeto::memtable::detail {

// The state behind a MemTable; shared with Field, which reads and writes
// through it.
struct Storage {
    MemTable* owner = nullptr;
    std::vector<std::unique_ptr<Field>> fields;
    std::unordered_map<std::string, int> byName; // ASCII lower-case name
    std::vector<Column> cols;

    bool active = false;
    MemTable::State state = MemTable::State::Inactive;
    std::uint32_t rows = 0; // posted rows; an appended row waits at index rows

    // Editing: the row the setters write to, and the edited row's old cells.
    std::int64_t editRow = -1;
    struct Saved {
        std::int32_t i32 = 0;
        std::int64_t i64 = 0;
        double f64 = 0;
        std::uint8_t null = 1;
    };
    std::vector<Saved> saved;
    std::int64_t currentBeforeInsert = -1;
    int posBeforeInsert = -1;

    std::string filterText;
    bool filtered = false;
    std::unique_ptr<Predicate> predicate; // set only while filtered
    // The last filter text compiled, kept so that one more " and ..." added
    // to it compiles only the addition; dropped when the fields or the
    // settings change.
    std::string programText;
    std::optional<FilterProgram> program;
    char programDecimal = '.';
    // The predicate of text, compiled from the kept program where it can.
    std::unique_ptr<Predicate> compileFilter(std::string_view text);
    void forgetProgram() {
        program.reset();
        programText.clear();
    }

    std::string orderText;
    std::vector<SortKey> keys;

    // The view: all rows in posting order when there is neither filter nor
    // ordering (identity), else the row numbers, rebuilt on demand.
    std::vector<std::uint32_t> ordered;
    bool orderedValid = false;
    std::vector<std::uint32_t> view;
    bool viewValid = false;

    // The current row (physical, -1 for none) and its view position (-1 unknown).
    std::int64_t current = -1;
    int pos = -1;
    bool eof = true;
    bool bof = true;

    std::vector<TableObserver*> observers;
    int disabled = 0;
    bool pendingReset = false;

    std::optional<FormatSettings> settings;

    const FormatSettings& fs() const { return settings ? *settings : FormatSettings::current(); }
    int fieldIndex(std::string_view name) const;
    const Column& column(int field) const;
    Column& column(int field);

    bool identity() const { return !predicate && keys.empty(); }
    void ensureView();
    void invalidateView();
    std::uint32_t viewSize();
    std::uint32_t viewRow(std::uint32_t i);
    bool passes(std::uint32_t row) const;
    // Puts pos on the current row, or the current row on the first of the view.
    void resolveCurrent();
    void moveTo(int position);

    // The row field reads go to: the edited one, else the current one; -1 for none.
    std::int64_t readRow();
    std::uint32_t checkedViewRow(int row);

    // Writes of the row being edited.
    void requireEditing() const;
    void requireActive() const;
    // Posts the row being edited, if any, before the table moves or changes.
    void checkBrowseMode();

    void notifyCurrent();
    void beginReset();
    void endReset();

    // Typed reads of one physical row.
    std::string asString(std::uint32_t row, int field) const;
    std::string displayText(std::uint32_t row, int field) const;
    double asFloat(std::uint32_t row, int field) const;
    std::int32_t asInteger(std::uint32_t row, int field) const;
    DateDays asDate(std::uint32_t row, int field) const;
    TimeMs asTime(std::uint32_t row, int field) const;
    DateTimeMs asDateTime(std::uint32_t row, int field) const;

    // Typed writes of the row being edited.
    void setInteger(int field, std::int32_t v);
    void setFloat(int field, double v);
    void setText(int field, std::string_view v);
    void setDate(int field, DateDays v);
    void setTime(int field, TimeMs v);
    void setDateTime(int field, DateTimeMs v);
    void setNull(int field);
    void setAsString(int field, std::string_view text);
    CellValue parseCell(int field, std::string_view text) const;
    // Writes a value into a row of a column, without checks.
    static void store(Column& c, std::uint32_t row, const CellValue& v);
    // The code of a text in a text column, cut to the column's size.
    static std::uint32_t intern(Column& c, std::string_view text);
};

} // namespace lumeto::memtable::detail
