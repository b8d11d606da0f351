#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/report/TableSheet.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::http {
class Observer;
}

namespace lumeto::dashboard {

class BoardData;

// One figure of the board followed over time.
struct HistoryFigure {
    std::string name;    // as asked: a board label ("Label106") or a balance field
    std::string field;   // the balance field behind it
    std::string caption; // "Faturamento › Vendas", from the board's tables
    // The chain's value is the stores' sum: amounts and totals are, ratios
    // and percentages are not (as the stores side by side add them).
    bool summed = true;
};

// The figure of a board label that shows a value (amount, total or
// percentage) or of a balance field, case ignored; nullopt for neither.
std::optional<HistoryFigure> historyFigure(std::string_view name);

// The longest range a history fetches: ten years of days.
inline constexpr int kHistoryMaxDays = 3660;
// Why first..last is no range to fetch, in Portuguese; empty when it is one.
std::string historyRangeProblem(DateDays first, DateDays last);

// What one date's balance brought for the figure.
struct HistoryDay {
    std::string reason;                        // the load failed; empty when it came
    std::vector<std::optional<double>> values; // per store of site::stores()
    std::vector<std::string> missing;          // per store, why its value is none
};

// Loads the figure of one date for every store. One loader serves one thread.
class HistoryLoader {
public:
    virtual ~HistoryLoader() = default;
    // The observer watches the requests of the load; returning false there
    // cancels them.
    virtual HistoryDay load(DateDays date, http::Observer& observer) = 0;
    // The date from what is kept on this machine, without any request; none
    // when it must be asked for.
    virtual std::optional<HistoryDay> kept(DateDays date) {
        (void)date;
        return std::nullopt;
    }
};
using HistoryLoaders = std::function<std::unique_ptr<HistoryLoader>()>;

// Loaders over the board's one balance path (BoardData::getData), each on a
// controller of its own (BoardData::worker) of the data's service.
HistoryLoaders boardLoaders(BoardData& data, const HistoryFigure& figure);

// A value that did not come, and why.
struct HistoryGap {
    static constexpr int kEveryStore = -1; // the date's load failed
    static constexpr int kChain = -2;      // the chain's sum lacks a store
    DateDays date = 0;
    int store = kEveryStore; // index of site::stores(), or one of the two above
    std::string reason;
};

// A figure over a range of dates for every store and the chain ("Rede").
struct FigureHistory {
    HistoryFigure figure;
    std::vector<DateDays> dates;
    std::vector<std::vector<std::optional<double>>> stores; // [store][date]
    std::vector<std::optional<double>> chain;               // [date]; empty when not summed
    std::vector<HistoryGap> missing;                        // in date order, then store order
    std::size_t done = 0;                                   // dates whose load ended, well or not
    bool cancelled = false; // the dates not done are gaps "não buscado"

    // The gap of that store (or kChain) on date index i; nullptr when none.
    const HistoryGap* gap(std::size_t i, int store) const;
};

struct HistoryOptions {
    int concurrency = 5; // dates asked of the service at once
    // Called on the caller's thread at least every 50 ms while dates load,
    // with the dates done and the total; returning false cancels: the loads
    // running stop, and what came is kept.
    std::function<bool(std::size_t done, std::size_t total)> progress;
};

// Loads every date of first..last (a range historyRangeProblem accepts) on
// threads of their own and waits for them on the caller's thread: at most
// `concurrency` loads ask the service at once, newest date first, while as
// many others read the kept dates, oldest first, so stored days cost no
// wait behind the requests.
FigureHistory fetchHistory(const HistoryFigure& figure, DateDays first, DateDays last,
                           const HistoryLoaders& loaders, const HistoryOptions& options = {});

// "12 de 90 dias"
std::string historyProgressText(std::size_t done, std::size_t total);
// "15/03/2019": files and JSON carry the same text whatever the user's settings.
std::string historyDate(DateDays date);

// {"figure", "caption", "dates": ["dd/mm/aaaa"...], "stores": {"ARVELA": [...]},
//  "rede": [...] (null when the figure is not summed), "missing": [{"date",
//  "store" (null for every store, "Rede" for the chain), "reason"}]}; values
//  are numbers, null where missing. `store` keeps that store alone.
std::string historyJson(const FigureHistory& history, std::optional<int> store = std::nullopt);

// The history as a sheet: a date column (real dates), one column per store
// shown and the chain; gaps blank, their reasons in a last column.
reporting::SheetTable historySheet(const FigureHistory& history,
                                   std::optional<int> store = std::nullopt);
// Writes it as XLSX or CSV by the name's ending; ReportError for any other.
void writeHistoryFile(const FigureHistory& history, const std::string& path,
                      std::optional<int> store = std::nullopt);

} // namespace lumeto::dashboard
