/*
 * Keeps a table in memory as columns and shows its rows through a view that a filter or an
 * ordering may narrow or rearrange. Cell writes go straight into the columns: append adds a null
 * row just past the counted ones, edit first saves the cells of the current row, post makes the
 * change count and cancel takes it back. The cursor is a physical row, current, paired with its
 * view position, pos. Changes that can disturb the whole view run inside a reset, and moving the
 * cursor or changing filter or order requires browse mode.
 */
#include "platform/memtable/MemTable.h"
#include "platform/format/Text.h"

#include "platform/memtable/Storage.h"

#include <algorithm>
#include <cctype>

namespace lumeto::memtable {

using detail::Storage;

namespace {

using ::lumeto::text::lowerAscii;

// Begin and end of a reset around a change, as one scope.
class ResetScope {
public:
    // The destructor ends the reset on every way out of the scope, exceptions included, so begin
    // and end stay paired.
    explicit ResetScope(Storage& s) : s_(s) { s_.beginReset(); }
    ~ResetScope() { s_.endReset(); }
    ResetScope(const ResetScope&) = delete;
    ResetScope& operator=(const ResetScope&) = delete;

private:
    Storage& s_;
};

} // namespace

MemTable::MemTable() : s_(std::make_unique<Storage>()) {
    s_->owner = this;
}

// Delegating first means the object counts as constructed, so if addField throws on a bad
// definition, the storage is still released by the destructor.
MemTable::MemTable(std::vector<FieldDef> fields) : MemTable() {
    for (FieldDef& f : fields)
        addField(std::move(f));
}

MemTable::~MemTable() = default;

// --- fields

void MemTable::addField(FieldDef def) {
    if (s_->active)
        throw TableError("Cannot add field '" + def.name + "' to an open dataset");
    if (def.name.empty())
        throw TableError("A field needs a name");
    // Names are keyed in lower case, so ID and id are duplicates. The key and index are taken
    // before def is moved into its column.
    const std::string key = lowerAscii(def.name);
    if (s_->byName.count(key))
        throw TableError("Duplicate field name '" + def.name + "'");
    const int index = static_cast<int>(s_->cols.size());
    s_->byName.emplace(key, index);
    s_->cols.emplace_back(std::move(def));
    // Each Field sits behind its own pointer, so references handed out by field() stay good while
    // more fields are added.
    s_->fields.push_back(std::make_unique<Field>(*this, index));
    s_->forgetProgram(); // a name it could not find may be found now
}

void MemTable::clearFields() {
    if (s_->active)
        throw TableError("Cannot remove the fields of an open dataset");
    s_->cols.clear();
    s_->fields.clear();
    s_->byName.clear();
    // Filter and ordering were bound to the removed columns, so their texts, the predicate and the
    // kept program go with them.
    s_->filterText.clear();
    s_->filtered = false;
    s_->predicate.reset();
    s_->forgetProgram();
    s_->orderText.clear();
    s_->keys.clear();
}

int MemTable::fieldCount() const {
    return static_cast<int>(s_->cols.size());
}

const FieldDef& MemTable::fieldDef(int index) const {
    return s_->column(index).def;
}

Field& MemTable::field(int index) {
    s_->column(index);
    return *s_->fields[index];
}

Field& MemTable::fieldByName(std::string_view name) {
    if (Field* f = findField(name))
        return *f;
    throw FieldNotFound(std::string(name));
}

Field* MemTable::findField(std::string_view name) {
    const int index = s_->fieldIndex(name);
    return index < 0 ? nullptr : s_->fields[index].get();
}

// Gives a negative index for an unknown name, where fieldByName throws FieldNotFound.
int MemTable::fieldIndex(std::string_view name) const {
    return s_->fieldIndex(name);
}

// --- life cycle

void MemTable::open() {
    if (s_->active)
        return;
    ResetScope reset(*s_);
    s_->active = true;
    s_->state = State::Browse;
    s_->rows = 0;
    s_->invalidateView();
    s_->orderedValid = false;
    s_->current = -1;
    s_->eof = s_->bof = true;
}

void MemTable::close() {
    if (!s_->active)
        return;
    // A pending insert or edit is dropped without cancel, since its cells are cleared with all the
    // others. Field definitions, filter and ordering stay for the next open.
    ResetScope reset(*s_);
    for (detail::Column& c : s_->cols)
        c.clear();
    s_->rows = 0;
    s_->editRow = -1;
    s_->active = false;
    s_->state = State::Inactive;
    s_->invalidateView();
    s_->orderedValid = false;
    s_->current = -1;
    s_->eof = s_->bof = true;
}

bool MemTable::active() const {
    return s_->active;
}
MemTable::State MemTable::state() const {
    return s_->state;
}

void MemTable::emptyDataSet() {
    s_->requireActive();
    // Cancelling first brings the state back to Browse and clears editRow, which would otherwise
    // point at a row that is gone.
    if (s_->state != State::Browse)
        cancel(); // the rows go anyway
    ResetScope reset(*s_);
    for (detail::Column& c : s_->cols)
        c.clear();
    s_->rows = 0;
    s_->invalidateView();
    s_->orderedValid = false;
    s_->current = -1;
    s_->eof = s_->bof = true;
}

void MemTable::reserve(int rows) {
    if (rows <= 0)
        return;
    // One more for the row an append holds before it is posted.
    for (detail::Column& c : s_->cols)
        c.reserve(static_cast<std::size_t>(rows) + 1);
}

// --- editing

void MemTable::append() {
    s_->requireActive();
    s_->checkBrowseMode();
    Storage& s = *s_;
    for (detail::Column& c : s.cols)
        c.pushNull();
    // Remember the cursor so that cancel, or a post of a row the filter hides, can go back to it.
    s.currentBeforeInsert = s.current;
    s.posBeforeInsert = s.pos;
    // The new cells sit at index rows, which is not raised until post. With 5 rows the pending one
    // is row 5 and recordCount does not include it.
    s.editRow = s.rows;
    s.state = State::Insert;
    s.eof = s.bof = false;
}

void MemTable::edit() {
    Storage& s = *s_;
    s.requireActive();
    // Already editing or inserting: keep going, so that the first saved values are not overwritten
    // by half-edited ones.
    if (s.state != State::Browse)
        return;
    s.resolveCurrent();
    if (s.current < 0) {
        append(); // nothing to edit: a new row, as bound controls do
        return;
    }
    // Setters write into the columns directly, so this copy is what cancel restores. Only the
    // array that the column's type uses is saved; the 32-bit one also covers codes of text.
    s.saved.resize(s.cols.size());
    const auto row = static_cast<std::uint32_t>(s.current);
    for (std::size_t i = 0; i < s.cols.size(); ++i) {
        const detail::Column& c = s.cols[i];
        Storage::Saved& v = s.saved[i];
        v.null = c.nulls[row];
        if (c.isFloat())
            v.f64 = c.f64[row];
        else if (c.wide64())
            v.i64 = c.i64[row];
        else
            v.i32 = c.i32[row];
    }
    s.editRow = row;
    s.state = State::Edit;
}

void MemTable::post() {
    Storage& s = *s_;
    s.requireActive();
    if (s.state == State::Insert) {
        const std::uint32_t row = s.rows;
        // Tested while the row is still pending, directly by its physical index; every branch
        // below then decides how the row enters the view.
        const bool visible = s.passes(row);
        s.editRow = -1;
        s.state = State::Browse;
        // Here view position and physical row are the same number, so the new row is simply the
        // last one and no rebuild is needed.
        if (s.identity()) {
            if (!s.disabled)
                for (TableObserver* o : s.observers)
                    o->beginAppendRows(static_cast<int>(row), static_cast<int>(row));
            // The count grows between the two notifications, so observers hear of the append
            // before the table shows it.
            s.rows = row + 1;
            s.current = row;
            s.pos = static_cast<int>(row);
            if (!s.disabled)
                for (TableObserver* o : s.observers)
                    o->endAppendRows();
        } else if (s.keys.empty() && s.viewValid) {
            // Filtered in posting order: a new row can only join at the end.
            s.rows = row + 1;
            if (visible) {
                const int at = static_cast<int>(s.view.size());
                if (!s.disabled)
                    for (TableObserver* o : s.observers)
                        o->beginAppendRows(at, at);
                s.view.push_back(row);
                s.current = row;
                s.pos = at;
                if (!s.disabled)
                    for (TableObserver* o : s.observers)
                        o->endAppendRows();
            } else {
                // The row is stored but hidden, so the cursor returns to where it was before the
                // insert. A pos of -1 means the position is not known and has to be found again.
                s.current = s.currentBeforeInsert;
                s.pos = -1;
            }
        } else {
            // With an ordering, or without a valid view to extend, the row could belong anywhere,
            // so order and view are marked stale and rebuilt.
            ResetScope reset(s);
            s.rows = row + 1;
            s.orderedValid = false;
            s.invalidateView();
            s.current = visible ? row : s.currentBeforeInsert;
        }
        s.notifyCurrent();
        return;
    }
    if (s.state == State::Edit) {
        const auto row = static_cast<std::uint32_t>(s.editRow);
        s.editRow = -1;
        s.state = State::Browse;
        if (s.identity()) {
            // Without filter or ordering a changed cell cannot move the row, so one row notice is
            // enough.
            if (!s.disabled)
                for (TableObserver* o : s.observers)
                    o->rowChanged(s.pos >= 0 ? s.pos : static_cast<int>(row));
        } else {
            // The row may have moved in the order or left the filter.
            ResetScope reset(s);
            s.orderedValid = false;
            s.invalidateView();
            s.current = row;
        }
    }
}

void MemTable::cancel() {
    Storage& s = *s_;
    if (!s.active)
        return;
    if (s.state == State::Insert) {
        // Removes the cell append pushed on every column; rows was never raised, so the columns
        // match the count again.
        for (detail::Column& c : s.cols)
            c.popBack();
        s.current = s.currentBeforeInsert;
        s.pos = s.posBeforeInsert;
    } else if (s.state == State::Edit) {
        // Puts the saved cells back, reading each from the same array that edit chose by column
        // type.
        const auto row = static_cast<std::uint32_t>(s.editRow);
        for (std::size_t i = 0; i < s.cols.size(); ++i) {
            detail::Column& c = s.cols[i];
            const Storage::Saved& v = s.saved[i];
            c.nulls[row] = v.null;
            if (c.isFloat())
                c.f64[row] = v.f64;
            else if (c.wide64())
                c.i64[row] = v.i64;
            else
                c.i32[row] = v.i32;
        }
    }
    // In browse mode nothing was pending, and this leaves the table as it was.
    s.editRow = -1;
    s.state = State::Browse;
}

CellValue MemTable::parseCell(int field, std::string_view text) const {
    return s_->parseCell(field, text);
}

void MemTable::setCell(int field, const CellValue& v) {
    Storage& s = *s_;
    // Checked first because editRow is -1 outside an edit or insert and would make no valid row
    // index.
    s.requireEditing();
    Storage::store(s.column(field), static_cast<std::uint32_t>(s.editRow), v);
}

// --- bulk append

MemTable::Appender::Appender(MemTable& table) : s_(*table.s_), first_(table.s_->rows) {
    s_.requireActive();
    s_.checkBrowseMode();
    s_.beginReset();
}

MemTable::Appender::~Appender() {
    // A row begun but not ended is removed, so columns and row count agree again.
    if (open_)
        dropRow();
    Storage& s = s_;
    // Order and view are marked stale once for the batch, and not at all when no row was
    // completed.
    if (s.rows != first_) {
        s.orderedValid = false;
        s.invalidateView();
        // Where a run of posts leaves it: on the last row, if it passes.
        const std::uint32_t last = s.rows - 1;
        // If the last row fails the filter, current keeps its old value.
        if (s.identity() || s.passes(last))
            s.current = last;
        s.eof = s.bof = false;
    }
    s.endReset();
    if (s.rows != first_)
        s.notifyCurrent();
}

void MemTable::Appender::beginRow() {
    // Every column gets a null cell, so fields the caller never sets stay null and all columns
    // keep the same length.
    for (detail::Column& c : s_.cols)
        c.pushNull();
    open_ = true;
}

void MemTable::Appender::set(int field, const CellValue& v) {
    Storage::store(s_.cols[static_cast<std::size_t>(field)], s_.rows, v);
}

std::uint32_t MemTable::Appender::intern(int field, std::string_view text) {
    // Lets a caller look up a repeated text once and pass its code to setCode for many rows. The
    // code belongs to this field's column and must not be used with another.
    return Storage::intern(s_.cols[static_cast<std::size_t>(field)], text);
}

void MemTable::Appender::setCode(int field, std::uint32_t code) {
    detail::Column& c = s_.cols[static_cast<std::size_t>(field)];
    c.i32[s_.rows] = static_cast<std::int32_t>(code);
    // beginRow left the cell null, so the flag has to be cleared along with storing the code.
    c.nulls[s_.rows] = 0;
}

void MemTable::Appender::endRow() {
    // From here the row counts; the next beginRow adds its cells at the new index.
    ++s_.rows;
    open_ = false;
}

void MemTable::Appender::dropRow() {
    for (detail::Column& c : s_.cols)
        c.popBack();
    open_ = false;
}

void MemTable::setInteger(int field, std::int32_t v) {
    s_->setInteger(field, v);
}
void MemTable::setFloat(int field, double v) {
    s_->setFloat(field, v);
}
void MemTable::setText(int field, std::string_view v) {
    s_->setText(field, v);
}
void MemTable::setDate(int field, DateDays v) {
    s_->setDate(field, v);
}
void MemTable::setTime(int field, TimeMs v) {
    s_->setTime(field, v);
}
void MemTable::setDateTime(int field, DateTimeMs v) {
    s_->setDateTime(field, v);
}
void MemTable::setNull(int field) {
    s_->setNull(field);
}
void MemTable::setAsString(int field, std::string_view text) {
    s_->setAsString(field, text);
}

// --- navigation

void MemTable::first() {
    s_->requireActive();
    s_->checkBrowseMode();
    s_->moveTo(0);
    s_->bof = true;
    // Bof is set even though the cursor is on a row; eof joins it only when the view has no rows.
    s_->eof = s_->current < 0;
    s_->notifyCurrent();
}

void MemTable::last() {
    s_->requireActive();
    s_->checkBrowseMode();
    s_->moveTo(static_cast<int>(s_->viewSize()) - 1);
    s_->eof = true;
    s_->bof = s_->current < 0;
    s_->notifyCurrent();
}

void MemTable::next() {
    Storage& s = *s_;
    s.requireActive();
    s.checkBrowseMode();
    s.resolveCurrent();
    // On the last row the cursor stays put and only eof is set, without a notice. With 3 rows and
    // pos 2, 2 + 1 >= 3 ends a loop that runs until eof.
    if (s.current < 0 || s.pos + 1 >= static_cast<int>(s.viewSize())) {
        s.eof = true;
        return;
    }
    s.moveTo(s.pos + 1);
    s.bof = s.eof = false;
    s.notifyCurrent();
}

void MemTable::prior() {
    Storage& s = *s_;
    s.requireActive();
    s.checkBrowseMode();
    s.resolveCurrent();
    if (s.current < 0 || s.pos <= 0) {
        s.bof = true;
        return;
    }
    s.moveTo(s.pos - 1);
    s.bof = s.eof = false;
    s.notifyCurrent();
}

bool MemTable::eof() const {
    // A view that is empty counts as both ends, whatever the flags say.
    return s_->eof || (s_->active && s_->viewSize() == 0);
}
bool MemTable::bof() const {
    return s_->bof || (s_->active && s_->viewSize() == 0);
}

int MemTable::recNo() const {
    Storage& s = *s_;
    // Record numbers start at 1, so 0 stands for no current record: closed, inserting, or an empty
    // cursor.
    if (!s.active || s.state == State::Insert)
        return 0;
    s.resolveCurrent();
    return s.current < 0 ? 0 : s.pos + 1;
}

void MemTable::setRecNo(int recNo) {
    s_->requireActive();
    s_->checkBrowseMode();
    // Record 1 is view position 0.
    s_->moveTo(recNo - 1);
    s_->bof = s_->eof = s_->current < 0;
    s_->notifyCurrent();
}

int MemTable::recordCount() const {
    return s_->active ? static_cast<int>(s_->viewSize()) : 0;
}

int MemTable::totalRowCount() const {
    return static_cast<int>(s_->rows);
}

// --- filter and ordering

void MemTable::setFilter(std::string_view expression) {
    Storage& s = *s_;
    if (s.filtered) {
        s.checkBrowseMode();
        // Compile before changing anything: a bad text leaves the old filter in force.
        auto predicate = s.compileFilter(expression);
        ResetScope reset(s);
        s.filterText = std::string(expression);
        s.predicate = std::move(predicate);
        s.invalidateView();
        // The old row may not pass the new filter, so the cursor is dropped here and set to the
        // first row once the reset has ended.
        s.current = -1;
    } else {
        // While filtering is off the text is only stored; errors in it surface when
        // setFiltered(true) compiles it.
        s.filterText = std::string(expression);
    }
    if (s.filtered && s.active) {
        s.moveTo(0);
        s.bof = true;
        s.eof = s.current < 0;
        s.notifyCurrent();
    }
}

const std::string& MemTable::filter() const {
    return s_->filterText;
}

void MemTable::setFiltered(bool on) {
    Storage& s = *s_;
    if (on == s.filtered)
        return;
    s.checkBrowseMode();
    std::unique_ptr<detail::Predicate> predicate;
    if (on) {
        // Compiled before any change, so a FilterError leaves the table unfiltered as it was.
        // Turning off leaves the predicate null.
        predicate = s.compileFilter(s.filterText);
    }
    {
        // The inner scope ends the reset before the cursor moves and observers hear of the new
        // current row.
        ResetScope reset(s);
        s.filtered = on;
        s.predicate = std::move(predicate);
        s.invalidateView();
        s.current = -1;
    }
    if (s.active) {
        s.moveTo(0);
        s.bof = true;
        s.eof = s.current < 0;
        s.notifyCurrent();
    }
}

bool MemTable::filtered() const {
    return s_->filtered;
}

void MemTable::setIndexFieldNames(std::string_view names) {
    Storage& s = *s_;
    // Parsed into a local first, so bad names throw while the old ordering is still in force.
    auto keys = detail::parseOrdering(names, [&s](std::string_view n) { return s.fieldIndex(n); });
    s.checkBrowseMode();
    ResetScope reset(s);
    s.orderText = std::string(names);
    s.keys = std::move(keys);
    s.orderedValid = false;
    s.invalidateView(); // the current row stays; its position is found again
}

const std::string& MemTable::indexFieldNames() const {
    return s_->orderText;
}

// --- cells by view row

bool MemTable::isNull(int row, int field) const {
    const std::uint32_t r = s_->checkedViewRow(row);
    return s_->column(field).nulls[r] != 0;
}

std::int32_t MemTable::integerAt(int row, int field) const {
    return s_->asInteger(s_->checkedViewRow(row), field);
}

double MemTable::floatAt(int row, int field) const {
    return s_->asFloat(s_->checkedViewRow(row), field);
}

std::string_view MemTable::textAt(int row, int field) const {
    const std::uint32_t r = s_->checkedViewRow(row);
    const detail::Column& c = s_->column(field);
    if (!c.isText())
        throw ConversionError("Field '" + c.def.name + "' of type " + fieldTypeName(c.def.type) +
                              " holds no text; use asStringAt");
    // A null reads as empty text; isNull tells the two apart.
    return c.nulls[r] ? std::string_view() : c.text(r);
}

DateDays MemTable::dateAt(int row, int field) const {
    return s_->asDate(s_->checkedViewRow(row), field);
}

TimeMs MemTable::timeAt(int row, int field) const {
    return s_->asTime(s_->checkedViewRow(row), field);
}

DateTimeMs MemTable::dateTimeAt(int row, int field) const {
    return s_->asDateTime(s_->checkedViewRow(row), field);
}

std::string MemTable::asStringAt(int row, int field) const {
    return s_->asString(s_->checkedViewRow(row), field);
}

std::string MemTable::displayTextAt(int row, int field) const {
    return s_->displayText(s_->checkedViewRow(row), field);
}

// Maps a view row to its index in the columns, which filter and ordering do not change.
int MemTable::physicalRow(int row) const {
    return static_cast<int>(s_->checkedViewRow(row));
}

// --- notifications

void MemTable::addObserver(TableObserver* observer) {
    // Null and repeated observers are ignored, so each is told once per event.
    if (observer &&
        std::find(s_->observers.begin(), s_->observers.end(), observer) == s_->observers.end())
        s_->observers.push_back(observer);
}

void MemTable::removeObserver(TableObserver* observer) {
    auto& obs = s_->observers;
    obs.erase(std::remove(obs.begin(), obs.end(), observer), obs.end());
}

void MemTable::disableControls() {
    ++s_->disabled;
}

void MemTable::enableControls() {
    Storage& s = *s_;
    // Calls nest: after two disableControls the first enableControls only counts down to 1. Extra
    // calls at 0 do nothing.
    if (s.disabled == 0 || --s.disabled > 0 || !s.pendingReset)
        return;
    // However many resets were held back, observers get one, followed by one notice of the current
    // row.
    s.pendingReset = false;
    for (TableObserver* o : s.observers)
        o->beginReset();
    for (TableObserver* o : s.observers)
        o->endReset();
    for (TableObserver* o : s.observers)
        o->currentChanged();
}

bool MemTable::controlsDisabled() const {
    return s_->disabled > 0;
}

void MemTable::setFormatSettings(std::optional<FormatSettings> fs) {
    s_->settings = std::move(fs);
    // Literals in a filter are read with these settings, so a program compiled under the old ones
    // must not be extended.
    s_->forgetProgram();
}

const FormatSettings& MemTable::formatSettings() const {
    return s_->fs();
}

} // namespace lumeto::memtable
