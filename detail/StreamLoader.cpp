/*
 * Copies the rows of a JSON reply into a memory table, converting each cell by its field's type,
 * and adds up the total shown with them. detailRows checks the envelope and finds the row array;
 * KindRowLoad takes the rows in batches and has RowReader write each one through the table's
 * appender. streamKindRows does this in one pass over a whole reply, while ArrivingRows feeds a
 * KindRowLoad as the body grows and then has load read the rest or start over. Batch cells are
 * found by slot number, so slots, keys and memos must keep one common order.
 */
#include "detail/StreamLoader.h"

#include "detail/KindLoader.h"
#include "platform/json/JsonStream.h"
#include "platform/memtable/MemTable.h"
#include "velmora/Velmora.FieldValue.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace lumeto::detail {

using resources::ColumnType;
using resources::DetailKind;
using resources::TotalRule;

namespace {

// One member a row must carry: a column's, or one the total alone reads.
struct Slot {
    std::string_view member;
    int column = -1; // in the kind's column list
    // Stays -1 for a slot that only feeds a total; append skips such a slot, so the -1 never
    // reaches the table.
    int field = -1;  // in the table
    memtable::FieldType type = memtable::FieldType::String;
    int total = -1; // 0: the first sum, 1: the second
};

// The cell a string of a column gave last time: rows repeat texts and dates
// from one row to the next, and the same raw text always gives the same cell.
struct Memo {
    // A view into the text being read, not a copy: it may be compared only until forget clears
    // valid.
    std::string_view raw;
    bool valid = false;
    bool code = false; // a text column: the dictionary code in cell.i32
    memtable::CellValue cell;
};

// Short texts compare faster inline than through memcmp.
bool sameText(std::string_view a, std::string_view b) {
    // Texts of different length never reach the loop, so the index is in range for both.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Turns one row of a batch into one row of the table. What depends on the kind alone (members,
// fields, types, which slot feeds which sum) is worked out once in the constructor, so the work
// per row is a walk over slots_.
class RowReader {
public:
    // Column slots come first, in column order, then the slots only a total reads. With five
    // columns and a sum over a member that is none of them, that member becomes slot 5 and keys()
    // has six entries.
    RowReader(const DetailKind& kind, memtable::MemTable& table)
        : kind_(kind), table_(table), fs_(table.formatSettings()) {
        for (std::size_t i = 0; i < kind.columns.size(); ++i) {
            const int field = table.fieldByName(kind.columns[i].name).index();
            slots_.push_back({kind.columns[i].member, static_cast<int>(i), field,
                              table.fieldDef(field).type, -1});
        }
        // A last-row total needs no mark: it is taken from the cell written to the table, not read
        // from the batch again.
        if (kind.rule != TotalRule::LastRow)
            markTotal(kind.totalMember, 0);
        if (kind.rule == TotalRule::SumTwo)
            markTotal(kind.secondMember, 1);
        for (const Slot& s : slots_)
            keys_.push_back(s.member);
        // Sized after the last slot is added, so that memos_[s] exists for every slot s.
        memos_.resize(slots_.size());
        // Stays -1 when the member is not among the columns; lastRowTotal then gives 0.
        lastRowSlot_ = kind.rule == TotalRule::LastRow ? find(kind.totalMember) : -1;
        for (std::size_t s = 0; s < slots_.size(); ++s)
            if (slots_[s].total >= 0)
                totalSlots_[slots_[s].total] = s;
    }

    // The order is part of the contract: cell s of a batch row is the value of keys()[s], which
    // append and total rely on.
    const std::vector<std::string_view>& keys() const { return keys_; }

    // The rows read start again: what the memos hold points into text read before.
    void forget() {
        for (Memo& m : memos_)
            m.valid = false;
        // The kept cell goes too, so a value from rows read before cannot pass for the last row's.
        last_ = {};
    }

    // Appends one row of the batch; a failure leaves the
    // row out and is rethrown.
    void append(memtable::MemTable::Appender& out, const json::RowBatch& batch, std::size_t row) {
        // Every beginRow is matched by either endRow or dropRow; an exception from a missing
        // member or a failed conversion takes the second way.
        out.beginRow();
        try {
            for (std::size_t s = 0; s < slots_.size(); ++s) {
                const Slot& slot = slots_[s];
                // No field to write to: total reads this member from the batch later.
                if (slot.column < 0)
                    continue;
                const json::Cell& cell = batch.at(row, s);
                if (!cell.present)
                    throw json::notFound(slot.member);
                write(out, slot, memos_[s], cell);
            }
        } catch (...) {
            out.dropRow();
            throw;
        }
        out.endRow();
    }

    // The row's share of a total, read after the row is appended.
    double total(const json::RowBatch& batch, std::size_t row, int which) const {
        const json::Cell& cell = batch.at(row, totalSlots_[which]);
        if (!cell.present)
            throw json::notFound(which == 0 ? kind_.totalMember : kind_.secondMember);
        // A number a decimal column holds is that number, read once.
        if (cell.value.kind == json::Kind::Number)
            return cell.value.asDouble();
        // Anything but a JSON number goes through totalValue with the table's own format settings,
        // the source the text of the total uses as well.
        return totalValue(cell.value, fs_);
    }

    // The value the last appended row gives the last-row total.
    double lastRowTotal() const {
        if (lastRowSlot_ < 0)
            return 0;
        const Slot& slot = slots_[static_cast<std::size_t>(lastRowSlot_)];
        const memtable::CellValue& c = last_;
        if (c.null)
            return 0;
        // The part of the cell that is read follows the field type, as write fills f64 for a float
        // field and i32 for an integer one.
        switch (slot.type) {
        case memtable::FieldType::Float:
            return c.f64;
        case memtable::FieldType::DateTime:
            return static_cast<double>(c.i64);
        default:
            return c.i32;
        }
    }

private:
    // A member that is already a column shares that column's slot and is asked for once; otherwise
    // it gets a slot of its own without column or field.
    void markTotal(std::string_view member, int which) {
        for (Slot& s : slots_)
            if (s.member == member && s.column >= 0) {
                s.total = which;
                return;
            }
        slots_.push_back({member, -1, -1, memtable::FieldType::Float, which});
    }

    int find(std::string_view member) const {
        for (std::size_t s = 0; s < slots_.size(); ++s)
            if (slots_[s].member == member)
                return static_cast<int>(s);
        return -1;
    }

    // Compares addresses, so slot must be a reference into slots_ itself; a copy would never match
    // and the last-row total would stay empty.
    void keep(const Slot& slot, const memtable::CellValue& c) {
        if (lastRowSlot_ >= 0 && &slot == &slots_[static_cast<std::size_t>(lastRowSlot_)])
            last_ = c;
    }

    // Strings go through the memo, numbers that fit the field are stored directly, and all else is
    // left to velmora::fieldValue. Each way ends in keep, which the last-row total depends on.
    void write(memtable::MemTable::Appender& out, const Slot& slot, Memo& memo,
               const json::Cell& cell) {
        const json::Scalar& v = cell.value;
        memtable::CellValue c;
        if (v.kind == json::Kind::String) {
            // The raw text is compared, so a hit costs no conversion: a date repeated over 500
            // rows in a row is parsed once. Only the previous string is remembered; A, B, A
            // converts three times.
            if (memo.valid && sameText(memo.raw, cell.raw)) {
                if (memo.code)
                    out.setCode(slot.field, static_cast<std::uint32_t>(memo.cell.i32));
                else
                    out.set(slot.field, memo.cell);
                keep(slot, memo.cell);
                return;
            }
            // Switched off before the conversion, which may throw: the memo would otherwise pair
            // the old raw text with the new code flag.
            memo.valid = false;
            memo.code = memtable::isTextType(slot.type);
            if (memo.code) {
                // A text field takes the text as it is: straight into its dictionary.
                c.null = false;
                // The dictionary code is unsigned and only parked in i32; the cast back on a later
                // hit restores the same value.
                c.i32 = static_cast<std::int32_t>(out.intern(slot.field, v.text));
                out.setCode(slot.field, static_cast<std::uint32_t>(c.i32));
            } else {
                c = table_.parseCell(slot.field, v.text);
                out.set(slot.field, c);
            }
            memo.raw = cell.raw;
            memo.cell = c;
            memo.valid = true;
            keep(slot, c);
            return;
        }
        if (v.kind == json::Kind::Number && slot.type == memtable::FieldType::Float) {
            c.null = false;
            c.f64 = v.asDouble();
        } else if (v.kind == json::Kind::Number && slot.type == memtable::FieldType::Integer &&
                   v.number == json::Scalar::Number::Integer && v.integer >= INT32_MIN &&
                   v.integer <= INT32_MAX) {
            // Only whole numbers in the 32-bit range come here; 2147483648 is one above INT32_MAX
            // and takes the general conversion below.
            c.null = false;
            c.i32 = static_cast<std::int32_t>(v.integer);
        } else {
            // Covers what is left, such as a number for a text field or a fraction for an integer
            // one. The memo is not touched, so the last string stays usable for the next row.
            c = velmora::fieldValue(table_, slot.field, v, scratch_);
        }
        out.set(slot.field, c);
        keep(slot, c);
    }

    // Kind, table and settings are held by reference and must outlive the reader.
    const DetailKind& kind_;
    memtable::MemTable& table_;
    const FormatSettings& fs_;
    std::vector<Slot> slots_;
    std::vector<std::string_view> keys_;
    std::vector<Memo> memos_;
    int lastRowSlot_ = -1;
    // Slot numbers rather than pointers, since slots_ grows while the constructor runs. An entry
    // means something only when the kind's rule uses that sum.
    std::size_t totalSlots_[2] = {0, 0};
    memtable::CellValue last_;
    std::string scratch_;
};

} // namespace

std::optional<DetailRows> detailRows(json::StreamDocument& reply, std::string_view member) {
    if (!reply.at("success").asBoolean())
        return std::nullopt;
    // The count only helps to reserve room: missing or not an integer, it stays 0 and the load
    // goes on.
    std::int64_t hint = 0;
    if (const auto count = reply.get("count"); count && count->isInteger())
        hint = count->asInt64();
    auto data = reply.member("data");
    if (!data)
        throw json::notFound("data");
    if (data->kind() != json::Kind::Object)
        throw json::unsupportedConversion(json::kindName(data->kind()),
                                          json::kindName(json::Kind::Object));
    auto rows = data->get(member);
    if (!rows)
        throw json::notFound(member);
    if (rows->kind() != json::Kind::Array)
        throw json::unsupportedConversion(json::kindName(rows->kind()),
                                          json::kindName(json::Kind::Array));
    // The size of the whole reply goes along as the upper bound that reserve puts on the announced
    // count.
    return DetailRows{*rows, hint, reply.text().size()};
}

// The appender exists only from the first batch until close, finish or a restart. An empty one
// tells operator() to empty the table and open a new one.
struct KindRowLoad::Impl {
    Impl(const DetailKind& k, memtable::MemTable& t) : kind(k), table(t), reader(k, t) {}
    const DetailKind& kind;
    memtable::MemTable& table;
    RowReader reader;
    StreamedRows out;
    double first = 0;
    double second = 0;
    std::optional<memtable::MemTable::Appender> appender;
};

KindRowLoad::KindRowLoad(const DetailKind& kind, memtable::MemTable& table)
    : impl_(std::make_unique<Impl>(kind, table)) {}

KindRowLoad::~KindRowLoad() = default;

const std::vector<std::string_view>& KindRowLoad::keys() const {
    return impl_->reader.keys();
}

void KindRowLoad::reserve(std::int64_t countHint, std::size_t replyBytes) {
    // Room for the rows the envelope announces, as far as the reply can hold
    // them: every member of a row takes a few bytes at least.
    const std::int64_t fit = static_cast<std::int64_t>(
        replyBytes / (6 * std::max<std::size_t>(impl_->kind.columns.size(), 1)));
    // With 10 columns and a reply of 60000 bytes, 60000 / 60 allows 1000 rows, so a count of 5000
    // reserves 1000. A negative count reserves 0, and the bound keeps the cast to int in range.
    impl_->table.reserve(static_cast<int>(
        std::clamp<std::int64_t>(countHint, 0, std::min<std::int64_t>(fit, INT32_MAX - 1))));
}

void KindRowLoad::forget() {
    impl_->reader.forget();
}

// Totals and row count run on from batch to batch; only a restart sets them back, because the rows
// then come again from the first one.
void KindRowLoad::operator()(const json::RowBatch& batch) {
    Impl& m = *impl_;
    if (batch.restart) {
        // Closing the appender here makes the check below empty the table and open a new one, so
        // the rows read before the restart do not stay.
        m.appender.reset();
        m.reader.forget();
        m.out.rows = 0;
        m.first = m.second = 0;
    } else if (batch.moved) {
        // Only the text has moved: the rows in the table and the sums still hold, but the memos
        // must not be compared any more.
        m.reader.forget();
    }
    if (!m.appender) {
        m.table.emptyDataSet();
        m.appender.emplace(m.table);
    }
    for (std::size_t r = 0; r < batch.rows; ++r) {
        // The row is appended before its total is taken, as lastRowTotal reads the cell this call
        // has kept. A row that fails is not counted.
        m.reader.append(*m.appender, batch, r);
        ++m.out.rows;
        switch (m.kind.rule) {
        case TotalRule::Sum:
            m.first += m.reader.total(batch, r, 0);
            break;
        case TotalRule::SumTwo:
            m.first += m.reader.total(batch, r, 0);
            m.second += m.reader.total(batch, r, 1);
            break;
        case TotalRule::LastRow:
            // Assigned, not added: rows of 10, 25 and 40 leave 40.
            m.first = m.reader.lastRowTotal();
            break;
        }
    }
}

// May be called again, or before any batch: resetting an empty appender does nothing.
void KindRowLoad::close() {
    impl_->appender.reset();
}

// Closes the appender first, so the rows are posted before the result is handed out. The second
// sum appears only in the text; value carries the first.
StreamedRows KindRowLoad::finish() {
    Impl& m = *impl_;
    m.appender.reset();
    StreamedRows out = m.out;
    out.total = kindTotalText(m.kind, m.first, m.second, m.table.formatSettings());
    out.value = m.first;
    return out;
}

StreamedRows streamKindRows(const DetailKind& kind, DetailRows& rows, memtable::MemTable& table) {
    KindRowLoad load(kind, table);
    load.reserve(rows.countHint, rows.replyBytes);
    const auto& keys = load.keys();
    try {
        rows.rows.scanRows(keys.data(), keys.size(), [&](const json::RowBatch& b) { load(b); });
    } catch (...) {
        load.close();
        throw;
    }
    return load.finish();
}

// The feed gets a pointer into load_'s key list, so load_ has to be declared before feed_ and must
// not be replaced while the feed lives.
ArrivingRows::ArrivingRows(http::Observer* inner, const DetailKind& kind, std::string_view member,
                           memtable::MemTable& table, json::Pieces pieces)
    : inner_(inner), kind_(kind), member_(member), table_(table),
      load_(std::make_unique<KindRowLoad>(kind, table)), pieces_(pieces),
      feed_(load_->keys().data(), load_->keys().size(), pieces) {}

ArrivingRows::~ArrivingRows() = default;

bool ArrivingRows::progress(std::int64_t received, std::int64_t expected) {
    // Remembered for the reserve in arrived; it stays at or below 0 while the length is unknown.
    expected_ = expected;
    return inner_ ? inner_->progress(received, expected) : true;
}

void ArrivingRows::arrived(std::string_view body) {
    // A smaller reply is read whole anyway.
    if (taken_ || feed_.stopped() || body.size() < pieces_.from)
        return;
    // body is the reply from its first byte, not just the new part, so its size can be compared
    // with the whole reply in load.
    seen_ = body.size();
    const auto accept = [&](const std::string& head) {
        json::StreamDocument doc(head, pieces_);
        auto rows = detailRows(doc, member_);
        if (!rows)
            return false;
        // The length may be unknown yet: the reserve then trusts the count.
        load_->reserve(rows->countHint,
                       expected_ > 0 ? static_cast<std::size_t>(expected_) : std::size_t(1) << 30);
        return true;
    };
    // Set before the feed runs, so that drop clears the table even when the feed throws halfway.
    fed_ = true;
    feed_.feed(body, accept, [&](const json::RowBatch& b) { (*load_)(b); });
}

StreamedRows ArrivingRows::load(json::StreamDocument& reply, DetailRows& rows) {
    if (!fed_ || feed_.stopped() || feed_.open() == 0 || reply.text().size() != seen_ ||
        !reply.resumeRows(feed_.open(), feed_.position())) {
        // drop has to come before taken_ is set, since it does nothing once the rows count as
        // taken.
        drop();
        taken_ = true;
        return streamKindRows(kind_, rows, table_);
    }
    taken_ = true;
    const auto& keys = load_->keys();
    try {
        // Goes on in the same KindRowLoad, so the rows, the count and the sums of the arrived part
        // are kept.
        rows.rows.scanRows(keys.data(), keys.size(), [&](const json::RowBatch& b) { (*load_)(b); });
    } catch (...) {
        load_->close();
        throw;
    }
    return load_->finish();
}

void ArrivingRows::drop() {
    if (!fed_ || taken_)
        return;
    // The appender is closed before the table is emptied, the order a restart keeps too.
    load_->close();
    table_.emptyDataSet();
    fed_ = false;
}

} // namespace lumeto::detail
