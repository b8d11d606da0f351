#pragma once

#include "board/Board.h"
#include "platform/report/TableSheet.h"
#include "resources/BoardLayout.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
class TVelmoraView;
}

namespace lumeto::dashboard {

// One figure of one store's board, as the board gives it.
struct StoreFigure {
    std::string text;            // as the board writes it; empty where it is blank
    std::optional<double> value; // the number behind the text; none where blank
    resources::Rgb colour = resources::kBlack;
};

// The board of one store: the figure of each label, by label name.
using StoreBoard = std::function<StoreFigure(std::string_view label)>;

// What a row of the chain grid holds: amounts are summed over the stores for
// the chain, ratios and percentages are not.
enum class StoresRowKind { Amount, Total, Ratio, Percentage };

// One figure of the board as a row of the chain grid, in board order.
struct StoresRowDef {
    std::string label;   // the board's label, e.g. "Label3"
    std::string section; // the heading of its section
    std::string caption; // the row's caption on the board
    int level = 0;       // caption indent: 0, 1, 2
    bool bold = false;
    StoresRowKind kind = StoresRowKind::Amount;
    std::string drillKind; // the detail kind it opens; empty when it is no link
};

struct StoresSectionDef {
    std::string name;
    resources::Rgb heading; // the heading bar hue on the board
    std::size_t first = 0;  // its rows in storesRows()
    std::size_t count = 0;
};

// The rows of the board in board order (sections in fill order, the
// stock-age table before "Saldo Geral"), and their sections.
std::span<const StoresRowDef> storesRows();
std::span<const StoresSectionDef> storesSections();
// The row of that label; nullptr when the board has no such figure.
const StoresRowDef* findStoresRow(std::string_view label);

struct StoresCell {
    std::string text;
    std::optional<double> value;
    resources::Rgb colour = resources::kBlack;
};

// The titles of the caption column and the chain column.
inline constexpr std::string_view kCaptionTitle = "Conta";
inline constexpr std::string_view kChainTitle = "Rede";

// The text of the chain column for rows that are not summed.
inline constexpr std::string_view kNotSummed = "—";

// Every figure of the board for every store, and the chain's.
struct StoresGrid {
    struct Row {
        const StoresRowDef* def = nullptr;
        std::vector<StoresCell> cells; // one per store, in store order
        StoresCell chain;              // "Rede"
    };
    std::vector<std::string> stores; // captions, in the store table's order
    std::vector<std::string> codes;  // lower-case codes, same order
    bool comparison = false;
    std::vector<Row> rows; // as storesRows()
    // Why a store's column is blank, one per store without its record on a
    // date ("Sem dados da loja PELVANO em 14/03/2019"), in store order.
    std::vector<std::string> notices;

    // Column `column` of a row: 0 .. stores-1 a store, stores the chain.
    const StoresCell& cell(std::size_t row, std::size_t column) const;
    std::size_t columnCount() const { return stores.size() + 1; }
};

// The grid of the given boards, one per store of the store table in its order.
// The chain sums the amounts and totals; ratios and percentages get kNotSummed.
StoresGrid buildStoresGrid(std::span<const StoreBoard> boards, bool comparison);

// One store's figures from its board (the board model's result for it): the
// texts and colours as the board shows them, the numbers from the records
// behind them (`compared` the comparison date's, in comparison mode).
StoreBoard storeBoard(const Board& board, const BoardRecord& calculation,
                      const BoardRecord* compared);

// The grid of the balance views as loaded (every store's record): each
// store's board filled by the board model from its record, in comparison mode
// less its record in `compared`. A store without its record on either date
// has a blank column, left out of the chain, and its notice (the board's,
// with the dates given). The views' filters are as they were on return.
StoresGrid storesGridOf(velmora::TVelmoraView& calculation, velmora::TVelmoraView* compared,
                        DateDays calculationDate, DateDays comparisonDate);

// The rows' display order with each section's rows sorted by one column
// (a store, or the chain), stable; blank cells go last either way. Sections
// keep their board order. nullopt as column gives board order.
std::vector<std::size_t> storesRowOrder(const StoresGrid& grid, std::optional<std::size_t> column,
                                        bool descending);

// The grid as a sheet in that row order: a header row ("Conta", the stores,
// "Rede"), each section's heading as a bold shaded row, figure cells as
// numbers (ratios and percentages too), captions indented.
reporting::SheetTable storesSheet(const StoresGrid& grid, const std::vector<std::size_t>& order);
// Writes the sheet in board order as XLSX or CSV by the name's ending
// (".xlsx", ".csv", letter case ignored); ReportError for any other.
void writeStoresFile(const StoresGrid& grid, const std::vector<std::size_t>& order,
                     const std::string& path);

// {"stores": [...], "rows": [{"label", "section", "caption", "values": [...], "chain"}],
//  "notices": [...]}, values as the board writes them.
std::string storesJson(const StoresGrid& grid);

} // namespace lumeto::dashboard
