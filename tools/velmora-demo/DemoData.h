#pragma once

#include "platform/format/FormatSettings.h"
#include "resources/DetailKinds.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace lumeto::demo {

// The stores the service keeps books for, in the order of the module's store list.
struct DemoStore {
    std::string_view filterCode; // "ARVELA", the record's cd
    std::string_view code;       // "arvela", as the detail route carries it
    std::string_view rowCaption; // the store's row in the per-store blocks of the board
};

std::span<const DemoStore> demoStores();

// The store whose code is that text, case ignored; -1 for none.
int findStore(std::string_view code);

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

    // What the kind's total sums over the rows of one day, in cents.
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
