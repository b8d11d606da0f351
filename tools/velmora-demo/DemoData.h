#pragma once

#include "platform/format/FormatSettings.h"
#include "resources/DetailKinds.h"

#include <cstdint>

namespace lumeto::demo {

struct DemoSettings {
    std::uint64_t seed = 1;
    // Rows of one detail reply; spread over the days of its period.
    std::int64_t rowsPerReply = 300;
};

// The generated books: a daily amount per detail kind, store and day from
// which both the detail rows and the balance figures that drill down into
// them are derived, so the two always agree.
class DemoData {
public:
    explicit DemoData(DemoSettings settings) : settings_(settings) {}

    const DemoSettings& settings() const { return settings_; }
    std::uint64_t seed() const { return settings_.seed; }

    // What the kind's total sums over the rows of one day, in cents; store is
    // an index of site::stores().
    std::int64_t dailyCents(const resources::DetailKind& kind, int store, DateDays day) const;
    // The same over first..last (zero when the period is empty).
    std::int64_t periodCents(const resources::DetailKind& kind, int store, DateDays first,
                             DateDays last) const;

    // Rows one day of a period of `days` days carries in a reply of `rows` rows.
    static std::int64_t rowsOfDay(std::int64_t dayIndex, std::int64_t days, std::int64_t rows);

private:
    DemoSettings settings_;
};

} // namespace lumeto::demo
