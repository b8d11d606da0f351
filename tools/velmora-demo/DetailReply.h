#pragma once

#include "platform/format/FormatSettings.h"
#include "resources/DetailKinds.h"
#include "tools/velmora-demo/DemoData.h"
#include "tools/velmora-demo/JsonOut.h"

#include <array>
#include <cstdint>
#include <string>

namespace lumeto::demo {

// The reply to "balancete/detalhamento/<kind>/<store>/<first>/<last>",
// produced a piece at a time: a reply of a million rows never sits whole in
// memory. Each day of the period carries its share of the rows, and the rows
// of a day add up to the kind's daily amount, so the kind's total over the
// month up to a date is the figure the balance shows for that date.
class DetailReply {
public:
    // store -1 (a code outside the chain) gives a successful reply with no rows.
    DetailReply(const DemoData& data, const resources::DetailKind& kind, int store, DateDays first,
                DateDays last);

    std::int64_t rowCount() const { return count_; }

    // Appends the next piece of the reply, about budget bytes; false once the
    // reply is complete and nothing more was appended.
    bool next(std::string& out, std::size_t budget = 64 * 1024);

    void writeAll(Sink& sink);

private:
    enum class Mode { Plain, UnitTimesQuantity, Difference, Profit, Bands };
    enum class Stage { Head, Rows, Tail, Done };

    struct Row {
        DateDays day = 0;
        std::int64_t index = 0; // in the reply
        std::int64_t inDay = 0; // in its day
        std::uint64_t hash = 0;
        std::int64_t amount = 0; // the member the kind's total sums, in cents
        std::int64_t quantity = 1;
        std::int64_t unit = 0; // price (or profit) of one unit, in cents
        std::array<std::int64_t, 4> bands{};
        bool totalRow = false;
    };

    void startDay();
    void makeRow(Row& row);
    void writeRow(JsonOut& out, const Row& row) const;
    void writeMember(JsonOut& out, const resources::DetailColumn& column, const Row& row) const;
    bool hasMember(std::string_view member) const;

    const DemoData& data_;
    const resources::DetailKind& kind_;
    int store_;
    DateDays first_, last_;
    Mode mode_ = Mode::Plain;
    std::string_view unitMember_;
    std::int64_t dataRows_ = 0; // rows before the closing total row (bands only)
    std::int64_t count_ = 0;
    Stage stage_ = Stage::Head;

    // Position in the period.
    DateDays day_ = 0;
    std::int64_t written_ = 0;
    std::int64_t inDay_ = 0, rowsToday_ = 0;
    std::int64_t targetToday_ = 0, givenToday_ = 0;
    std::array<std::int64_t, 4> bandSums_{};
    std::int64_t amountSum_ = 0;
};

} // namespace lumeto::demo
