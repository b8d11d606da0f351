#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/memtable/Field.h"
#include "platform/memtable/FieldDef.h"
#include "platform/memtable/TableError.h"
#include "platform/memtable/TableObserver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::memtable {

namespace detail {
struct Storage;
}

// A typed in-memory table: fields declared ahead, rows in columns, a filter
// expression with an on/off switch and an ordering, both kept as a view (the
// row numbers that pass, in order). Not thread-safe; it lives on one thread.
//
// Filter language: comparisons = <> > >= < <= of a field with a value;
// "F between A and B" (inclusive); "F like 'p'" and "F not like 'p'" with %
// for any run of characters and _ for one; "F is null", "F is not null";
// and, or, not, parentheses. Text and dates go in single quotes with inner
// quotes doubled; numbers are bare, with '.' or the locale's decimal
// separator. Field names ignore case; text compares case-sensitively, but
// "upper(F)" in place of a text field F stands for its text in capitals
// (accented letters too, see TextCase.h), for a test that ignores case; a
// quoted value against a date, time or date-time field is read with the
// locale's formats. A null cell fails every comparison; "not" keeps every
// row its condition drops, nulls included.
//
// Ordering: "Name" or "Name:D" (descending); several fields joined by ';'.
// The sort is stable; nulls come first ascending, last descending. Text
// sorts as a reader expects, case and accents aside ("Água" before "Bola"),
// then by its bytes.
// A cell's value as a field of its type holds it: i32 for integers, dates,
// times; i64 for date-times; f64 for floats; text for text fields.
struct CellValue {
    bool null = true;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double f64 = 0;
    std::string_view text;
};

class MemTable {
public:
    enum class State { Inactive, Browse, Insert, Edit };

    // Appends many rows straight into the columns, for loading: no edit cycle
    // per row, and observers hear one reset when it ends. Begin each row,
    // set its cells (a cell not set is null), then end it, or drop it to
    // leave it out. The table must stay untouched otherwise meanwhile.
    class Appender {
    public:
        explicit Appender(MemTable& table);
        ~Appender();
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;

        void beginRow();
        void set(int field, const CellValue& v); // text cut to the field's size
        // The code of a text in a text field's dictionary (cut to its size),
        // to set again with setCode without another lookup.
        std::uint32_t intern(int field, std::string_view text);
        void setCode(int field, std::uint32_t code);
        void endRow();
        void dropRow();

    private:
        detail::Storage& s_;
        std::uint32_t first_;
        bool open_ = false;
    };

    MemTable();
    explicit MemTable(std::vector<FieldDef> fields);
    ~MemTable();
    MemTable(const MemTable&) = delete;
    MemTable& operator=(const MemTable&) = delete;

    // --- fields (declared while the table is closed)
    void addField(FieldDef def);
    void clearFields();
    int fieldCount() const;
    const FieldDef& fieldDef(int index) const;
    Field& field(int index);
    // Name lookup ignores case; fieldByName throws FieldNotFound.
    Field& fieldByName(std::string_view name);
    Field* findField(std::string_view name);
    int fieldIndex(std::string_view name) const; // -1 when none

    // --- life cycle
    void open();  // the declared fields become the columns; no rows
    void close(); // drops the rows; fields stay declared
    bool active() const;
    State state() const;
    // Drops every row (fields, filter and ordering stay).
    void emptyDataSet();
    // Makes room for that many rows in all, so a bulk load grows no column.
    void reserve(int rows);

    // --- editing the current row. Navigating, appending or emptying while a
    // row is being edited posts it first, as bound controls expect; cancel()
    // drops it instead.
    void append();
    void edit();
    void post();
    void cancel();

    // Typed setters on the row being edited, by field index: the bulk path.
    // A value of another type is converted where that is lossless or the
    // platform does it (integer to float, date to date-time); otherwise
    // ConversionError.
    void setInteger(int field, std::int32_t v);
    void setFloat(int field, double v);
    void setText(int field, std::string_view v); // cut to the field's size
    void setDate(int field, DateDays v);
    void setTime(int field, TimeMs v);
    void setDateTime(int field, DateTimeMs v);
    void setNull(int field);
    void setAsString(int field, std::string_view text);
    // The value setAsString stores for that text, without storing it;
    // ConversionError as setAsString throws it.
    CellValue parseCell(int field, std::string_view text) const;
    void setCell(int field, const CellValue& v);

    // --- navigation in the view
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    // 1-based position of the current row in the view; 0 with no current row.
    int recNo() const;
    void setRecNo(int recNo); // clamped to the view
    // Rows in the view (after the filter).
    int recordCount() const;
    // Posted rows, filter ignored.
    int totalRowCount() const;

    // --- filter and ordering
    // Setting the text while the filter is on applies it at once; a malformed
    // expression then throws FilterError and the previous text and view stay.
    void setFilter(std::string_view expression);
    const std::string& filter() const;
    // Switching on parses the text; on FilterError the filter stays off.
    void setFiltered(bool on);
    bool filtered() const;
    // FieldNotFound or TableError for a malformed text; the previous ordering stays.
    void setIndexFieldNames(std::string_view names);
    const std::string& indexFieldNames() const;

    // --- cell access by view row (0-based) for grids; std::out_of_range outside the view
    bool isNull(int row, int field) const;
    std::int32_t integerAt(int row, int field) const;
    double floatAt(int row, int field) const;
    std::string_view textAt(int row, int field) const; // valid until the next change
    DateDays dateAt(int row, int field) const;
    TimeMs timeAt(int row, int field) const;
    DateTimeMs dateTimeAt(int row, int field) const;
    std::string asStringAt(int row, int field) const;
    std::string displayTextAt(int row, int field) const;
    // The physical row behind a view row: rows are numbered in posting order.
    int physicalRow(int row) const;

    // --- notifications
    void addObserver(TableObserver* observer);
    void removeObserver(TableObserver* observer);
    // Suspends notifications; nests. enableControls at depth 0 reports a
    // reset if anything changed while suspended.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Conversions use these settings, else FormatSettings::current().
    void setFormatSettings(std::optional<FormatSettings> fs);
    const FormatSettings& formatSettings() const;

private:
    friend class Field;
    std::unique_ptr<detail::Storage> s_;
};

} // namespace lumeto::memtable
