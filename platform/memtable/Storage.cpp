/*
 * Keeps the rows of a table in columns, derives the filtered and sorted view from them on demand,
 * tracks the current row and converts cells between field types. Rows are identified by physical
 * number; view positions are translated to it through viewRow, which rebuilds a stale view first.
 * Typed reads take a physical row, while the public setters write to editRow and refuse to run
 * unless a row is being edited. Changes to the filter or the ordering show up only after
 * invalidateView has marked the view stale.
 */
#include "platform/memtable/Storage.h"
#include "platform/format/Text.h"
#include "platform/format/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace lumeto::memtable::detail {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

using ::lumeto::text::lowerAscii;

using ::lumeto::text::cutToCharacters;

// Division rounding down, where C++ rounds toward zero. A moment 1 ms before day zero must fall on
// day -1, but -1 / 86400000 is 0; the correction applies when there is a remainder and the signs
// differ.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Being noreturn, this and mismatch can end a switch case or a whole function without a return
// value or a break.
[[noreturn]] void invalid(std::string_view text, const char* what) {
    throw ConversionError("'" + std::string(text) + "' is not a valid " + what);
}

[[noreturn]] void mismatch(const Column& c, const char* what) {
    throw ConversionError("Field '" + c.def.name + "' of type " + fieldTypeName(c.def.type) +
                          " cannot " + what);
}

} // namespace

// The keys of byName are in ASCII lower case, so the name asked for is folded the same way before
// the lookup.
int Storage::fieldIndex(std::string_view name) const {
    const auto it = byName.find(lowerAscii(name));
    return it == byName.end() ? -1 : it->second;
}

const Column& Storage::column(int field) const {
    if (field < 0 || field >= static_cast<int>(cols.size()))
        throw std::out_of_range("Field index " + std::to_string(field) + " out of range");
    return cols[field];
}

// Shares the range check of the const overload; the const_cast only takes off the const added on
// this line.
Column& Storage::column(int field) {
    return const_cast<Column&>(static_cast<const Storage*>(this)->column(field));
}

// Leaves orderedValid alone, so a finished sort survives a change of filter; a change to the keys
// or to sorted cells must clear that flag as well. The current row number is kept too, which lets
// resolveCurrent find the row again in the new view.
void Storage::invalidateView() {
    viewValid = false;
    pos = -1;
}

void Storage::ensureView() {
    // Under identity no list is built and viewValid stays as it is; viewSize and viewRow answer
    // without one.
    if (viewValid || identity())
        return;
    std::vector<std::uint32_t> all(rows);
    std::iota(all.begin(), all.end(), 0u);
    if (!keys.empty() && !orderedValid) {
        ordered = all;
        sortRows(cols, keys, ordered);
        orderedValid = true;
    }
    // Without a predicate there must be sort keys, as identity has already returned, so ordered is
    // filled by now.
    if (!predicate) {
        view = ordered;
    } else {
        // Filter in posting order (sequential reads), then walk the ordering.
        std::vector<std::uint32_t> kept;
        predicate->select(cols, all, kept);
        if (keys.empty()) {
            view.swap(kept);
        } else {
            // One byte per row lets the sorted list be filtered in a single walk, with no second
            // sort: ordered 3, 1, 0, 2 with rows 0 and 3 kept gives the view 3, 0.
            std::vector<std::uint8_t> mark(rows, 0);
            for (const std::uint32_t r : kept)
                mark[r] = 1;
            view.clear();
            view.reserve(kept.size());
            for (const std::uint32_t r : ordered)
                if (mark[r])
                    view.push_back(r);
        }
    }
    viewValid = true;
}

std::uint32_t Storage::viewSize() {
    if (identity())
        return rows;
    ensureView();
    return static_cast<std::uint32_t>(view.size());
}

// There is no range check, so i must be below viewSize().
std::uint32_t Storage::viewRow(std::uint32_t i) {
    if (identity())
        return i;
    ensureView();
    return view[i];
}

// Runs the filter on a one-row list taken straight from the columns, so it gives the right answer
// even while the view is stale.
bool Storage::passes(std::uint32_t row) const {
    if (!predicate)
        return true;
    std::vector<std::uint32_t> out;
    predicate->select(cols, {row}, out);
    return !out.empty();
}

void Storage::resolveCurrent() {
    // An appended row waits at index rows, outside any view, so a search would fail and move the
    // current row to the first one.
    if (state == MemTable::State::Insert)
        return;
    // Asking for the size also brings the view up to date, which the direct reads of view[i] below
    // rely on.
    const std::uint32_t n = viewSize();
    // The remembered position is checked first, which spares the linear search as long as nothing
    // has moved.
    if (current >= 0 && pos >= 0 && static_cast<std::uint32_t>(pos) < n && viewRow(pos) == current)
        return;
    pos = -1;
    if (current >= 0) {
        if (identity()) {
            if (current < n)
                pos = static_cast<int>(current);
        } else {
            for (std::uint32_t i = 0; i < n; ++i)
                if (view[i] == current) {
                    pos = static_cast<int>(i);
                    break;
                }
        }
    }
    // The current row is no longer in the view, for instance because the filter drops it. The
    // first row takes its place, or -1 for both values when the view is empty.
    if (pos < 0) {
        current = n ? static_cast<std::int64_t>(viewRow(0)) : -1;
        pos = n ? 0 : -1;
    }
}

void Storage::moveTo(int position) {
    const std::uint32_t n = viewSize();
    // The empty view is handled apart because clamp needs a lower bound no greater than the upper
    // one, which would be -1 here. Otherwise positions are pulled in: with 5 rows, 9 becomes 4 and
    // -3 becomes 0.
    if (n == 0) {
        current = -1;
        pos = -1;
    } else {
        pos = std::clamp(position, 0, static_cast<int>(n) - 1);
        current = viewRow(pos);
    }
}

// The edited row comes first, so reads during an edit see the values just set. Otherwise
// resolveCurrent may move the current row, which is why this is not const.
std::int64_t Storage::readRow() {
    if (!active)
        return -1;
    if (editRow >= 0)
        return editRow;
    resolveCurrent();
    return current;
}

std::uint32_t Storage::checkedViewRow(int row) {
    // A closed table counts as having no rows, so any row number throws.
    const std::uint32_t n = active ? viewSize() : 0;
    if (row < 0 || static_cast<std::uint32_t>(row) >= n)
        throw std::out_of_range("Row " + std::to_string(row) + " outside the " + std::to_string(n) +
                                " rows of the view");
    return viewRow(static_cast<std::uint32_t>(row));
}

void Storage::requireActive() const {
    if (!active)
        throw TableError("Cannot perform this operation on a closed dataset");
}

void Storage::requireEditing() const {
    // Checked first so that a closed table reports being closed and not a missing edit.
    requireActive();
    if (editRow < 0)
        throw TableError("Dataset not in edit or insert mode");
}

void Storage::checkBrowseMode() {
    if (active && editRow >= 0)
        owner->post();
}

void Storage::notifyCurrent() {
    // While notifications are suspended, any number of changes shrinks to one flag, to be reported
    // later as a single reset.
    if (disabled) {
        pendingReset = true;
        return;
    }
    for (TableObserver* o : observers)
        o->currentChanged();
}

void Storage::beginReset() {
    if (disabled) {
        pendingReset = true;
        return;
    }
    for (TableObserver* o : observers)
        o->beginReset();
}

// Sets no flag when suspended, since beginReset has already done so. The suspension must not
// change between the two calls, or observers would hear only one half of the pair.
void Storage::endReset() {
    if (disabled)
        return;
    for (TableObserver* o : observers)
        o->endReset();
}

// --- reads

std::string Storage::asString(std::uint32_t row, int field) const {
    return column(field).asString(row, fs());
}

std::string Storage::displayText(std::uint32_t row, int field) const {
    return column(field).displayText(row, fs());
}

double Storage::asFloat(std::uint32_t row, int field) const {
    const Column& c = column(field);
    // A null reads as 0 here and in the other typed reads, so a caller that must tell null from
    // zero has to look at the null flag itself.
    if (c.nulls[row])
        return 0;
    switch (c.def.type) {
    case FieldType::Float:
        return c.f64[row];
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return c.i32[row];
    case FieldType::DateTime:
        return static_cast<double>(c.i64[row]);
    case FieldType::String:
    case FieldType::WideString:
        if (const auto v = fs().parseFloat(c.text(row)))
            return *v;
        invalid(c.text(row), "floating point value");
    }
    return 0;
}

std::int32_t Storage::asInteger(std::uint32_t row, int field) const {
    const Column& c = column(field);
    if (c.nulls[row])
        return 0;
    switch (c.def.type) {
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return c.i32[row];
    case FieldType::Float: {
        // 2.5 reads as 3 and -2.5 as -3. The range test is negated so that NaN, which fails every
        // comparison, also ends in the error; 2147483647.5 rounds out of range and is refused.
        const double r = std::round(c.f64[row]); // half away from zero
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            invalid(fs().formatNumber(c.f64[row]), "integer value");
        return static_cast<std::int32_t>(r);
    }
    case FieldType::String:
    case FieldType::WideString:
        if (const auto v = parseInteger(c.text(row)))
            return *v;
        invalid(c.text(row), "integer value");
    case FieldType::DateTime:
        break;
    }
    mismatch(c, "be read as an integer");
}

DateDays Storage::asDate(std::uint32_t row, int field) const {
    const Column& c = column(field);
    if (c.nulls[row])
        return 0;
    switch (c.def.type) {
    case FieldType::Date:
        return c.i32[row];
    case FieldType::DateTime:
        // Rounding down puts -1 ms on day -1 instead of day 0.
        return static_cast<DateDays>(floorDiv(c.i64[row], kMsPerDay));
    case FieldType::String:
    case FieldType::WideString:
        if (const auto v = fs().parseDate(c.text(row)))
            return *v;
        invalid(c.text(row), "date");
    default:
        break;
    }
    mismatch(c, "be read as a date");
}

TimeMs Storage::asTime(std::uint32_t row, int field) const {
    const Column& c = column(field);
    if (c.nulls[row])
        return 0;
    switch (c.def.type) {
    case FieldType::Time:
        return c.i32[row];
    case FieldType::DateTime:
        // What remains after the rounded-down day is always 0 to 86399999, so -1 ms reads as
        // 86399999, the last millisecond of the day before.
        return static_cast<TimeMs>(c.i64[row] - floorDiv(c.i64[row], kMsPerDay) * kMsPerDay);
    case FieldType::String:
    case FieldType::WideString:
        if (const auto v = fs().parseTime(c.text(row)))
            return *v;
        invalid(c.text(row), "time");
    default:
        break;
    }
    mismatch(c, "be read as a time");
}

DateTimeMs Storage::asDateTime(std::uint32_t row, int field) const {
    const Column& c = column(field);
    if (c.nulls[row])
        return 0;
    switch (c.def.type) {
    case FieldType::DateTime:
        return c.i64[row];
    case FieldType::Date:
        // The product is computed in 64 bits: day 20000 is already 1728000000000 ms. A bare time,
        // below, reads as that time on day zero.
        return static_cast<DateTimeMs>(c.i32[row]) * kMsPerDay;
    case FieldType::Time:
        return c.i32[row];
    case FieldType::String:
    case FieldType::WideString:
        if (const auto v = fs().parseDateTime(c.text(row)))
            return *v;
        invalid(c.text(row), "date and time");
    default:
        break;
    }
    mismatch(c, "be read as a date and time");
}

// --- writes

void Storage::setInteger(int field, std::int32_t v) {
    requireEditing();
    Column& c = column(field);
    switch (c.def.type) {
    case FieldType::Integer:
        c.i32[editRow] = v;
        break;
    case FieldType::Float:
        c.f64[editRow] = v;
        break;
    case FieldType::String:
    case FieldType::WideString:
        setText(field, std::to_string(v));
        return;
    default:
        mismatch(c, "take an integer");
    }
    c.nulls[editRow] = 0;
}

void Storage::setFloat(int field, double v) {
    requireEditing();
    Column& c = column(field);
    switch (c.def.type) {
    case FieldType::Float:
        c.f64[editRow] = v;
        break;
    case FieldType::Integer:
        // Only whole numbers in range: anything else would be silently changed.
        if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != std::trunc(v))
            invalid(fs().formatNumber(v), "integer value");
        // The value is whole and in range by now, so the cast is exact: 3.0 is stored, while 3.5
        // and NaN were refused above. asInteger, by contrast, rounds.
        c.i32[editRow] = static_cast<std::int32_t>(v);
        break;
    case FieldType::String:
    case FieldType::WideString:
        setText(field, fs().formatNumber(v));
        return;
    default:
        mismatch(c, "take a floating point value");
    }
    c.nulls[editRow] = 0;
}

void Storage::setText(int field, std::string_view v) {
    requireEditing();
    Column& c = column(field);
    // The text is parsed for other field types. setAsString writes through store and does not come
    // back here, so the two cannot call each other in a loop.
    if (!c.isText()) {
        setAsString(field, v);
        return;
    }
    // The text is cut before it enters the dictionary, and the cell keeps only the code, held in
    // i32 and cast back to unsigned when read.
    c.i32[editRow] = static_cast<std::int32_t>(c.dict.intern(cutToCharacters(v, c.def.size)));
    c.nulls[editRow] = 0;
}

void Storage::setDate(int field, DateDays v) {
    requireEditing();
    Column& c = column(field);
    if (c.def.type == FieldType::Date)
        c.i32[editRow] = v;
    else if (c.def.type == FieldType::DateTime)
        c.i64[editRow] = static_cast<DateTimeMs>(v) * kMsPerDay;
    else if (c.isText())
        return setText(field, fs().formatDate(v));
    else
        mismatch(c, "take a date");
    c.nulls[editRow] = 0;
}

// Takes time and text fields only; a date-time field raises ConversionError here, although setDate
// accepts one.
void Storage::setTime(int field, TimeMs v) {
    requireEditing();
    Column& c = column(field);
    if (c.def.type == FieldType::Time)
        c.i32[editRow] = v;
    else if (c.isText())
        return setText(field, fs().formatTime(v));
    else
        mismatch(c, "take a time");
    c.nulls[editRow] = 0;
}

void Storage::setDateTime(int field, DateTimeMs v) {
    requireEditing();
    Column& c = column(field);
    // Splits the value once for both halves: 90000000 ms is day 1 and 3600000 ms into it. A date
    // field stores the first, a time field the second.
    const std::int64_t day = floorDiv(v, kMsPerDay);
    switch (c.def.type) {
    case FieldType::DateTime:
        c.i64[editRow] = v;
        break;
    case FieldType::Date:
        c.i32[editRow] = static_cast<DateDays>(day);
        break;
    case FieldType::Time:
        c.i32[editRow] = static_cast<TimeMs>(v - day * kMsPerDay);
        break;
    case FieldType::String:
    case FieldType::WideString:
        return setText(field, fs().formatDateTime(v));
    default:
        mismatch(c, "take a date and time");
    }
    c.nulls[editRow] = 0;
}

// Only the flag changes and the old value stays in the column, so every read has to test nulls
// before the value.
void Storage::setNull(int field) {
    requireEditing();
    Column& c = column(field);
    c.nulls[editRow] = 1;
}

void Storage::setAsString(int field, std::string_view text) {
    requireEditing();
    // parseCell runs before store is entered, so a text it rejects leaves the cell unchanged.
    store(column(field), static_cast<std::uint32_t>(editRow), parseCell(field, text));
}

CellValue Storage::parseCell(int field, std::string_view text) const {
    const Column& c = column(field);
    CellValue v;
    // Text fields take the input as it is, so empty text is an empty value and not a null. The
    // result only points at the caller's characters and is not yet cut to the field's size; store
    // does that, so the text must live until then.
    if (c.isText()) {
        v.null = false;
        v.text = text;
        return v;
    }
    // Blank text clears a number or date, as a bound edit box does.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return v;
    const FormatSettings& f = fs();
    switch (c.def.type) {
    case FieldType::Integer:
        if (const auto i = parseInteger(text))
            v.i32 = *i;
        else
            invalid(text, "integer value");
        break;
    case FieldType::Float:
        if (const auto d = f.parseFloat(text))
            v.f64 = *d;
        else
            invalid(text, "floating point value");
        break;
    case FieldType::Date:
        if (const auto d = f.parseDate(text))
            v.i32 = *d;
        else
            invalid(text, "date");
        break;
    case FieldType::Time:
        if (const auto t = f.parseTime(text))
            v.i32 = *t;
        else
            invalid(text, "time");
        break;
    case FieldType::DateTime:
        if (const auto t = f.parseDateTime(text))
            v.i64 = *t;
        else
            invalid(text, "date and time");
        break;
    default:
        break;
    }
    // Cleared only after a successful parse; until here the value counts as null.
    v.null = false;
    return v;
}

std::uint32_t Storage::intern(Column& c, std::string_view text) {
    return c.dict.intern(cutToCharacters(text, c.def.size));
}

// Reads just the member of v that belongs to the column's type, with no conversion, so v must have
// been made for such a column. The last branch serves integers, dates and times alike. For a null
// the value slot is left untouched.
void Storage::store(Column& c, std::uint32_t row, const CellValue& v) {
    c.nulls[row] = v.null ? 1 : 0;
    if (v.null)
        return;
    if (c.isText())
        c.i32[row] = static_cast<std::int32_t>(intern(c, v.text));
    else if (c.isFloat())
        c.f64[row] = v.f64;
    else if (c.wide64())
        c.i64[row] = v.i64;
    else
        c.i32[row] = v.i32;
}

std::unique_ptr<Predicate> Storage::compileFilter(std::string_view text) {
    const char decimal = fs().decimalSeparator;
    // Numbers in the kept program were read with the earlier decimal separator, so it cannot be
    // reused or extended under another one.
    if (program && programDecimal != decimal)
        forgetProgram();
    // The same text copies the kept program; a different text hands the old program and its text
    // to compileProgram as a base. Copying, not moving, keeps the old program whole if a later
    // step throws.
    FilterProgram next = program && text == programText
                             ? *program
                             : compileProgram(
                                   text, program ? &*program : nullptr, programText, cols,
                                   [this](std::string_view n) { return fieldIndex(n); }, fs());
    // This local hides the member of the same name: the filter in force is not replaced here, and
    // the caller gets the new predicate to install.
    std::unique_ptr<Predicate> predicate = programPredicate(next);
    // Text, program and separator describe one another and are replaced together, only once
    // compiling has succeeded; a malformed expression throws before this point.
    programText = std::string(text);
    program = std::move(next);
    programDecimal = decimal;
    return predicate;
}

} // namespace lumeto::memtable::detail
