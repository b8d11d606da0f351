#include "detail/StreamLoader.h"

#include "detail/KindLoader.h"
#include "platform/json/JsonStream.h"
#include "platform/memtable/Field.h"
#include "platform/memtable/MemTable.h"

#include <algorithm>
#include <climits>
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
    int field = -1;  // in the table
    ColumnType type = ColumnType::Text;
    int total = -1; // 0: the first sum, 1: the second
};

// What a total member held in one row: a number, or a text to read with the settings.
struct TotalValue {
    bool seen = false;
    bool isText = false;
    double number = 0;
    std::string_view text;
    std::optional<json::Value> parsed; // a member no decimal column reads

    double decimal(const FormatSettings& fs) const {
        if (parsed && !parsed->isString())
            return parsed->asDouble();
        const std::string owned = parsed ? parsed->asString() : std::string();
        const std::string_view t = parsed ? std::string_view(owned) : text;
        if (parsed || isText) {
            if (auto d = fs.parseFloat(t))
                return *d;
            std::string message = "'";
            message.append(t).append("' is not a valid floating point value");
            throw memtable::ConversionError(message);
        }
        return number;
    }
};
class RowReader {
public:
    RowReader(const DetailKind& kind, memtable::MemTable& table)
        : kind_(kind), table_(table), fs_(table.formatSettings()) {
        for (std::size_t i = 0; i < kind.columns.size(); ++i) {
            const auto& c = kind.columns[i];
            slots_.push_back(
                {c.member, static_cast<int>(i), table.fieldByName(c.name).index(), c.type, -1});
        }
        if (kind.rule != TotalRule::LastRow)
            markTotal(kind.totalMember, 0);
        if (kind.rule == TotalRule::SumTwo)
            markTotal(kind.secondMember, 1);
        seen_.resize(slots_.size());
        dates_.resize(slots_.size());
    }

    // Fills the appended row from one row object; a missing member fails.
    void fill(json::StreamValue& row) {
        std::fill(seen_.begin(), seen_.end(), 0);
        totals_[0] = TotalValue{};
        totals_[1] = TotalValue{};
        if (row.kind() != json::Kind::Object)
            throw json::notFound(slots_.front().member);
        std::size_t guess = 0;
        row.forEachMember([&](std::string_view key, json::StreamValue& v) {
            // Rows usually list their members in one order: try the next one first.
            std::size_t s =
                guess < slots_.size() && slots_[guess].member == key ? guess : find(key);
            if (s == slots_.size() || seen_[s])
                return; // a member no column names, or a repeat: the first one counts
            seen_[s] = 1;
            guess = s + 1;
            read(slots_[s], v);
        });
        for (std::size_t s = 0; s < slots_.size(); ++s)
            if (!seen_[s] && slots_[s].column >= 0)
                throw json::notFound(slots_[s].member);
    }

    // The row's share of the totals, read after the row is posted.
    double total(int which) const {
        const TotalValue& t = totals_[which];
        if (!t.seen)
            throw json::notFound(which == 0 ? kind_.totalMember : kind_.secondMember);
        return t.decimal(fs_);
    }

private:
    void markTotal(std::string_view member, int which) {
        for (Slot& s : slots_)
            if (s.member == member && s.column >= 0) {
                s.total = which;
                return;
            }
        slots_.push_back({member, -1, -1, ColumnType::Decimal, which});
    }

    std::size_t find(std::string_view key) const {
        for (std::size_t s = 0; s < slots_.size(); ++s)
            if (slots_[s].member == key)
                return s;
        return slots_.size();
    }

    void read(const Slot& slot, json::StreamValue& v) {
        TotalValue* total = slot.total >= 0 ? &totals_[slot.total] : nullptr;
        if (total && (slot.column < 0 || slot.type != ColumnType::Decimal)) {
            // Read as a Value first; the column below reads the same token.
            total->seen = true;
            total->parsed = v.toValue();
            total = nullptr;
        }
        if (slot.column < 0)
            return;
        const int f = slot.field;
        switch (slot.type) {
        case ColumnType::Integer:
            if (v.isString())
                table_.setAsString(f, v.stringView());
            else
                table_.setInteger(f, v.asInt32());
            return;
        case ColumnType::Decimal:
            if (v.isString()) {
                const std::string_view text = v.stringView();
                table_.setAsString(f, text);
                if (total)
                    *total = TotalValue{true, true, 0, text, std::nullopt};
            } else {
                const double d = v.asDouble();
                table_.setFloat(f, d);
                if (total)
                    *total = TotalValue{true, false, d, {}, std::nullopt};
            }
            return;
        case ColumnType::Text:
            table_.setText(f, v.stringView());
            return;
        case ColumnType::Date:
        case ColumnType::DateTime:
            readDate(slot, v.stringView());
            return;
        }
    }

    // Rows come mostly in date order: a date text like the one before is not
    // converted again.
    void readDate(const Slot& slot, std::string_view text) {
        DateMemo& m = dates_[static_cast<std::size_t>(&slot - slots_.data())];
        const int f = slot.field;
        if (m.valid && text == m.text) {
            if (m.null)
                table_.setNull(f);
            else if (slot.type == ColumnType::Date)
                table_.setDate(f, static_cast<DateDays>(m.value));
            else
                table_.setDateTime(f, m.value);
            return;
        }
        m.valid = false;
        table_.setAsString(f, text);
        memtable::Field& field = table_.field(f);
        m.null = field.isNull();
        m.value = slot.type == ColumnType::Date ? field.asDate() : field.asDateTime();
        m.text.assign(text);
        m.valid = true;
    }

    struct DateMemo {
        bool valid = false;
        bool null = false;
        std::int64_t value = 0;
        std::string text;
    };

    const DetailKind& kind_;
    memtable::MemTable& table_;
    const FormatSettings& fs_;
    std::vector<Slot> slots_;
    std::vector<std::uint8_t> seen_;
    std::vector<DateMemo> dates_;
    TotalValue totals_[2];
};

} // namespace

std::optional<DetailRows> detailRows(json::StreamDocument& reply, std::string_view member) {
    if (!reply.at("success").asBoolean())
        return std::nullopt;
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
    return DetailRows{*rows, hint, reply.text().size()};
}

StreamedRows streamKindRows(const DetailKind& kind, DetailRows& rows, memtable::MemTable& table) {
    RowReader reader(kind, table);
    // Room for the rows the envelope announces, as far as the reply can hold
    // them: every member of a row takes a few bytes at least.
    const std::int64_t fit = static_cast<std::int64_t>(
        rows.replyBytes / (6 * std::max<std::size_t>(kind.columns.size(), 1)));
    table.reserve(static_cast<int>(
        std::clamp<std::int64_t>(rows.countHint, 0, std::min<std::int64_t>(fit, INT32_MAX - 1))));
    const FormatSettings& fs = table.formatSettings();
    const int lastRowField =
        kind.rule == TotalRule::LastRow ? table.fieldByName(kind.totalMember).index() : -1;
    StreamedRows out;
    double first = 0;
    double second = 0;
    rows.rows.forEachElement([&](json::StreamValue& row) {
        if (out.rows == 0)
            table.emptyDataSet();
        table.append();
        try {
            reader.fill(row);
        } catch (...) {
            table.cancel();
            throw;
        }
        table.post();
        ++out.rows;
        switch (kind.rule) {
        case TotalRule::Sum:
            first += reader.total(0);
            break;
        case TotalRule::SumTwo:
            first += reader.total(0);
            second += reader.total(1);
            break;
        case TotalRule::LastRow:
            first = table.field(lastRowField).asFloat();
            break;
        }
    });
    out.total = kindTotalText(kind, first, second, fs);
    return out;
}

} // namespace lumeto::detail
