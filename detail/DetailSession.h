#pragma once

#include "detail/FilterSteps.h"
#include "platform/format/FormatSettings.h"
#include "velmora/Velmora.DB.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::http {
class Observer;
}

namespace lumeto::memtable {
class MemTable;
}
namespace lumeto::resources {
struct DetailKind;
}

namespace lumeto::detail {

// What a detail window holds apart from its widgets: one memory table per
// kind, the kind loaded with its title and total, and the filter steps done
// on it. The window shows it; `lumeto detail` uses it without a window.
class DetailSession {
public:
    DetailSession();
    ~DetailSession();
    DetailSession(const DetailSession&) = delete;
    DetailSession& operator=(const DetailSession&) = delete;

    // The route a load sends for these inputs (the kind lower-cased).
    static std::string route(std::string_view kind, std::string_view store, std::string_view date1,
                             std::string_view date2);

    // Fetches the kind's rows for the store and the period and loads them into
    // the kind's table. What happened comes back as the outcome: a failed
    // request, a reply that is not one whole JSON document, a refusal, a
    // missing member or a value that does not convert is a failure whose
    // Reason says why, and then no row of that reply stays in the table. The
    // observer (none: null) watches the request.
    velmora::TOutcome load(velmora::TDB& db, std::string_view kind, std::string_view store,
                           std::string_view date1, std::string_view date2,
                           http::Observer* observer = nullptr);

    // The table the rows were attached to; nullptr until a load attaches one.
    memtable::MemTable* table() const { return attached_; }
    memtable::MemTable& kindTable(const resources::DetailKind& kind);
    // The loaded kind's title; empty until a reply named a known kind.
    const std::string& title() const { return title_; }
    // The total label's text; empty until a table is attached.
    const std::string& total() const { return total_; }
    // The total's (first) amount, as the rows added up when they came.
    double totalValue() const { return totalValue_; }
    // The store and the period of the last load, as its route has them.
    const std::string& store() const { return store_; }
    const std::string& firstDate() const { return firstDate_; }
    const std::string& lastDate() const { return lastDate_; }
    // The period's days; nullopt when the route's text is no date.
    std::optional<DateDays> firstDay() const;
    std::optional<DateDays> lastDay() const;

    // The kind attached; nullptr until a load attaches a table.
    const resources::DetailKind* kind() const { return kind_; }
    // Whether a filter narrows the rows shown.
    bool filtered() const;
    // The panel's count beside the total: "245 linhas", or with a filter on
    // "Filtrado: 12 linhas · 25.529,08" (the kind's total over the rows shown).
    std::string rowsText() const;
    // The kind's total over the rows shown, "25.529,08", while a filter is on; else empty.
    std::string filteredTotal() const;
    // The lines that close an export or a print: "Total (245 linhas):
    // 166.939,92", or with a filter on "Total do período (245 linhas): …"
    // and then rowsText() for the rows shown. Empty until a table is attached.
    std::vector<std::string> closingLines() const;

    FilterSteps& steps() { return steps_; }
    const FilterSteps& steps() const { return steps_; }

private:
    std::vector<std::unique_ptr<memtable::MemTable>> tables_;
    memtable::MemTable* attached_ = nullptr;
    const resources::DetailKind* kind_ = nullptr;
    std::string title_;
    std::string total_;
    double totalValue_ = 0;
    std::string store_;
    std::string firstDate_;
    std::string lastDate_;
    FilterSteps steps_;
};

} // namespace lumeto::detail
