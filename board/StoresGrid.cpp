/*
 * Sets the board's figures side by side, a row for each figure and a column for each store, with
 * the chain's sum last. A row table built once from the board layout fixes labels, captions and
 * sections. storesGridOf filters the loaded views to one store at a time, fills a board from the
 * record and reduces it to a lookup by label, which buildStoresGrid then reads row by row. Sorting
 * and the sheet address rows by index, so grid rows must stay in the table's order.
 */
#include "board/StoresGrid.h"

#include "board/StoreNotice.h"
#include "platform/format/Text.h"
#include "platform/json/JsonNode.h"
#include "platform/report/PageGrid.h"
#include "resources/DrillDown.h"
#include "site/Stores.h"
#include "velmora/Velmora.View.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace lumeto::dashboard {

namespace {

namespace res = lumeto::resources;

// A section refers to its rows by first index and count, so the rows of one section must lie
// together in rows.
struct Table {
    std::vector<StoresRowDef> rows;
    std::vector<StoresSectionDef> sections;
};

// The board writes "(%)" before a ratio shown in an amount label.
bool isRatio(const res::BoardSection& section, const res::BoardRow& row) {
    for (const res::BoardLabel& l : res::boardLabels())
        if (l.kind == res::LabelKind::Static && l.section == section.name &&
            l.caption == row.caption && l.fixedText == "(%)")
            return true;
    return false;
}

// The label's own caption wins; the layout row's caption serves when the board has no such label.
std::string caption(const res::BoardRow& row) {
    const res::BoardLabel* l = res::findBoardLabel(row.label);
    return std::string(l ? l->caption : row.caption);
}

std::string percentCaption(const std::string& amountCaption) {
    return amountCaption + " (%)";
}

// The section starts at the current number of rows, so it must be added before its own rows: with
// 12 rows present, first is 12 and count grows from 0.
void addSection(Table& t, std::string_view name, res::Rgb heading) {
    t.sections.push_back({std::string(name), heading, t.rows.size(), 0});
}

// Callers leave section and drillKind empty, as both are filled in here. A section must have been
// added before, since back() on an empty vector is undefined.
void addRow(Table& t, StoresRowDef row) {
    row.section = t.sections.back().name;
    row.drillKind = std::string(res::drillKindOf(row.label));
    t.rows.push_back(std::move(row));
    ++t.sections.back().count;
}

void addBoardSection(Table& t, const res::BoardSection& s) {
    addSection(t, s.name, s.heading);
    for (const res::BoardRow& r : s.rows) {
        const std::string text = caption(r);
        // The total tag is tested before the ratio, so a tagged row stays a total and is summed
        // for the chain.
        const StoresRowKind kind = r.tag == res::kTotalTag ? StoresRowKind::Total
                                   : isRatio(s, r)         ? StoresRowKind::Ratio
                                                           : StoresRowKind::Amount;
        // A ratio is captioned with the "(%)" the board writes beside it.
        addRow(t, {std::string(r.label),
                   {},
                   kind == StoresRowKind::Ratio ? percentCaption(text) : text,
                   r.level,
                   (r.style & res::kBold) != 0,
                   kind,
                   {}});
        // The percentage becomes a row of its own directly below its amount, at the same indent
        // but never bold.
        if (!r.percentLabel.empty())
            addRow(t, {std::string(r.percentLabel),
                       {},
                       percentCaption(text),
                       r.level,
                       false,
                       StoresRowKind::Percentage,
                       {}});
    }
}

// One stock-age line becomes four grid rows: cost, cost percentage, sale, sale percentage. The
// column header is joined to the line's caption, because the grid has no room for the board's
// second dimension; 5 lines would give 20 rows.
void addStockAge(Table& t) {
    const res::StockAgeTable& age = res::stockAgeTable();
    addSection(t, age.headers[0], age.heading);
    const std::string cost(age.headers[1]);
    const std::string sale(age.headers[3]);
    for (const res::StockAgeRow& r : age.rows) {
        const std::string c(r.caption);
        addRow(
            t,
            {std::string(r.costLabel), {}, c + " · " + cost, 0, r.bold, StoresRowKind::Amount, {}});
        addRow(t, {std::string(r.costPercentLabel),
                   {},
                   percentCaption(c + " · " + cost),
                   0,
                   false,
                   StoresRowKind::Percentage,
                   {}});
        addRow(
            t,
            {std::string(r.saleLabel), {}, c + " · " + sale, 0, r.bold, StoresRowKind::Amount, {}});
        addRow(t, {std::string(r.salePercentLabel),
                   {},
                   percentCaption(c + " · " + sale),
                   0,
                   false,
                   StoresRowKind::Percentage,
                   {}});
    }
}

// The board's fill order: the stock-age table comes before "Saldo Geral".
Table buildTable() {
    Table t;
    for (const res::BoardSection& s : res::boardSections()) {
        // The match is on the exact name: without a section so called, the stock-age rows would
        // not enter the table at all.
        if (s.name == "Saldo Geral")
            addStockAge(t);
        addBoardSection(t, s);
    }
    return t;
}

// Built on the first call and kept until the program ends, unchanged. The spans, the findStoresRow
// pointers and the def pointers in grid rows all point into it and rely on that.
const Table& table() {
    static const Table t = buildTable();
    return t;
}

bool summed(StoresRowKind kind) {
    return kind == StoresRowKind::Amount || kind == StoresRowKind::Total;
}

// Puts a view's filter back however the caller leaves.
class FilterRestore {
public:
    // Must be constructed before the first selectStore on the view, as it saves the filter found
    // at that moment. A null view is accepted and makes the guard do nothing.
    explicit FilterRestore(velmora::TVelmoraView* view)
        : view_(view), text_(view ? view->filter() : std::string()), on_(view && view->filtered()) {
    }
    ~FilterRestore() {
        if (!view_)
            return;
        // Filtering is off while the text is swapped, and the saved flag goes back last, so the
        // old text takes effect only if it was in effect before.
        view_->setFiltered(false);
        view_->setFilter(text_);
        view_->setFiltered(on_);
    }
    FilterRestore(const FilterRestore&) = delete;
    FilterRestore& operator=(const FilterRestore&) = delete;

private:
    // Not owned; the view must outlive the guard.
    velmora::TVelmoraView* view_;
    std::string text_;
    bool on_;
};

// The store's record, as the dashboard selects it for the store.
void selectStore(velmora::TVelmoraView& view, const site::Store& store) {
    view.setFiltered(false);
    // For the filter code PELVANO this gives cd = 'PELVANO'.
    view.setFilter("cd = '" + std::string(store.filterCode) + "'");
    view.setFiltered(true);
}

StoresCell chainCell(const StoresRowDef& def, const std::vector<StoresCell>& cells) {
    if (!summed(def.kind))
        return {std::string(kNotSummed), std::nullopt, res::kBlack};
    // Stays without a value until the first store has one, so a row blank in all stores gives a
    // blank chain cell instead of zero. With 100, blank and -30 the sum is 70.
    std::optional<double> sum;
    for (const StoresCell& c : cells)
        if (c.value)
            sum = sum.value_or(0.0) + *c.value;
    if (!sum)
        return {};
    // A total keeps its blue on the board; any other figure is red when negative.
    const res::BoardLabel* l = res::findBoardLabel(def.label);
    // A total of -50 keeps its label's colour, while an amount of -50 turns red. A total whose
    // label is not found falls back to the rule by sign.
    const res::Rgb colour = def.kind == StoresRowKind::Total && l ? l->colour
                            : *sum < 0                            ? res::kNegativeRed
                                                                  : res::kBlack;
    return {figureString(*sum), sum, colour};
}

} // namespace

std::span<const StoresRowDef> storesRows() {
    return table().rows;
}

std::span<const StoresSectionDef> storesSections() {
    return table().sections;
}

const StoresRowDef* findStoresRow(std::string_view label) {
    for (const StoresRowDef& r : table().rows)
        if (r.label == label)
            return &r;
    return nullptr;
}

const StoresCell& StoresGrid::cell(std::size_t row, std::size_t column) const {
    const Row& r = rows.at(row);
    // Any column past the stores gives the chain: with 3 stores, 0 to 2 are stores and 3 is the
    // chain. A row out of range throws instead.
    return column < r.cells.size() ? r.cells[column] : r.chain;
}

StoresGrid buildStoresGrid(std::span<const StoreBoard> boards, bool comparison) {
    const auto stores = site::stores();
    // Boards are matched to stores by position alone, so a different count would put figures under
    // the wrong caption.
    if (boards.size() != stores.size())
        throw std::invalid_argument("um quadro por loja");
    StoresGrid grid;
    grid.comparison = comparison;
    for (const site::Store& s : stores) {
        grid.stores.emplace_back(s.caption);
        grid.codes.emplace_back(s.code);
    }
    for (const StoresRowDef& def : storesRows()) {
        StoresGrid::Row row;
        row.def = &def;
        for (const StoreBoard& board : boards) {
            StoreFigure f = board(def.label);
            row.cells.push_back({std::move(f.text), f.value, f.colour});
        }
        // Computed once all the stores' cells are in, because it sums over them.
        row.chain = chainCell(def, row.cells);
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

StoreBoard storeBoard(const Board& board, const BoardRecord& calculation,
                      const BoardRecord* compared) {
    // The returned function owns its figures through this shared map, so copies of it share one
    // map and the board and records may go away afterwards. The transparent comparison lets a
    // string_view be looked up without building a string.
    auto figures = std::make_shared<std::map<std::string, StoreFigure, std::less<>>>();
    for (const BoardEntry& e : board.entries()) {
        StoreFigure f{e.text, std::nullopt, e.color};
        // A figure the board leaves blank gets no number, which keeps it out of the chain's sum
        // and puts it last when sorting.
        if (e.def && !e.text.empty()) {
            // An entry without a record field has only its text to go by, so the number is read
            // back from that.
            if (e.def->field.empty()) {
                f.value = reporting::parseFigureText(e.text);
            } else {
                double v = calculation.number(e.def->field);
                // Amounts become the difference of the dates, 120 against 100 giving 20; a
                // percentage keeps the calculation date's number, since subtracting two
                // percentages would not give the percentage of the difference.
                if (compared && e.def->kind != res::LabelKind::Percentage)
                    v -= compared->number(e.def->field);
                f.value = v;
            }
        }
        figures->emplace(std::string(e.name), std::move(f));
    }
    return [figures](std::string_view label) {
        const auto it = figures->find(label);
        return it == figures->end() ? StoreFigure{} : it->second;
    };
}

StoresGrid storesGridOf(velmora::TVelmoraView& calculation, velmora::TVelmoraView* compared,
                        DateDays calculationDate, DateDays comparisonDate) {
    // Both guards are taken before the loop touches a filter, and their destructors put the
    // filters back on a normal return and on an exception alike.
    const FilterRestore keep1(&calculation);
    const FilterRestore keep2(compared);
    std::vector<StoreBoard> boards;
    std::vector<std::string> notices;
    for (const site::Store& s : site::stores()) {
        selectStore(calculation, s);
        if (compared)
            selectStore(*compared, s);
        // As on the board: without the store's record on a date, the other
        // date's values are no difference of the store.
        StoreRecords records;
        records.storeIndex = s.index;
        records.configured = s.code;
        records.calculationDate = calculationDate;
        records.calculationFound = calculation.recordCount() > 0;
        records.compare = compared != nullptr;
        records.comparisonDate = comparisonDate;
        records.comparisonFound = compared && compared->recordCount() > 0;
        if (std::string why = storeNotice(records); !why.empty()) {
            notices.push_back(std::move(why));
            // A blank board holds the store's place, since buildStoresGrid needs one board per
            // store in order. Its cells carry no value, so the chain is the sum of the remaining
            // stores.
            boards.emplace_back([](std::string_view) { return StoreFigure{}; });
            continue;
        }
        // Read while the filter selects this store. storeBoard copies the numbers out within the
        // same pass, so nothing kept in boards depends on the filter the next pass sets.
        const BoardRecord record = viewRecord(calculation);
        std::optional<BoardRecord> other;
        if (compared)
            other = viewRecord(*compared);
        const Board board = Board::fill(record, other ? &*other : nullptr, s.index);
        boards.push_back(storeBoard(board, record, other ? &*other : nullptr));
    }
    StoresGrid grid = buildStoresGrid(boards, compared != nullptr);
    // buildStoresGrid knows nothing of missing records, so the notices are added to its result.
    grid.notices = std::move(notices);
    return grid;
}

// Gives indices into grid.rows and leaves the grid itself as it is. The grid must hold the full
// row table, because the section ranges are applied to the order unchecked.
std::vector<std::size_t> storesRowOrder(const StoresGrid& grid, std::optional<std::size_t> column,
                                        bool descending) {
    std::vector<std::size_t> order(grid.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!column)
        return order;
    const std::size_t col = *column;
    for (const StoresSectionDef& s : storesSections()) {
        const auto first = order.begin() + std::ptrdiff_t(s.first);
        // Sorting each section's range by itself keeps rows from crossing into another section,
        // which storesSheet relies on.
        std::stable_sort(first, first + std::ptrdiff_t(s.count), [&](std::size_t a, std::size_t b) {
            const auto& va = grid.cell(a, col).value;
            const auto& vb = grid.cell(b, col).value;
            // Handled before the direction is looked at, so blanks come last both ways: 5, blank,
            // 9 descending gives 9, 5, blank. Two blanks compare equal and keep board order. In
            // the chain column, ratios and percentages have no value and so also go last.
            if (!va || !vb)
                return va.has_value() && !vb.has_value();
            return descending ? *va > *vb : *va < *vb;
        });
    }
    return order;
}

reporting::SheetTable storesSheet(const StoresGrid& grid, const std::vector<std::size_t>& order) {
    auto color = [](res::Rgb c) { return reporting::Color{c.r, c.g, c.b}; };
    reporting::SheetTable sheet;
    sheet.name = "Lojas lado a lado";
    sheet.headers.push_back(std::string(kCaptionTitle));
    // One width goes with each header, so the two lists must grow together.
    sheet.columnWidths.push_back(34);
    for (const std::string& s : grid.stores) {
        sheet.headers.push_back(s);
        sheet.columnWidths.push_back(15);
    }
    sheet.headers.push_back(std::string(kChainTitle));
    sheet.columnWidths.push_back(16);
    for (const StoresSectionDef& s : storesSections()) {
        reporting::SheetRow heading;
        heading.bold = true;
        heading.fill = color(s.heading);
        heading.fillText = color(res::kHeadingText);
        heading.cells.push_back({s.name, std::nullopt, std::nullopt, 0});
        sheet.rows.push_back(std::move(heading));
        // Position s.first + i belongs to this section in a sorted order too, since sorting only
        // permutes within sections. An order shorter than the table ends the rows early instead of
        // reading past its end.
        for (std::size_t i = 0; i < s.count && s.first + i < order.size(); ++i) {
            const StoresGrid::Row& r = grid.rows.at(order[s.first + i]);
            reporting::SheetRow row;
            row.bold = r.def->bold;
            row.cells.push_back({r.def->caption, std::nullopt, std::nullopt, r.def->level});
            for (std::size_t c = 0; c < grid.columnCount(); ++c) {
                const StoresCell& cell = grid.cell(order[s.first + i], c);
                // Black is passed as no colour at all, so only figures in another colour carry one
                // into the sheet.
                row.cells.push_back({cell.text, cell.value,
                                     cell.colour == res::kBlack
                                         ? std::nullopt
                                         : std::optional<reporting::Color>(color(cell.colour)),
                                     0});
            }
            sheet.rows.push_back(std::move(row));
        }
    }
    return sheet;
}

void writeStoresFile(const StoresGrid& grid, const std::vector<std::size_t>& order,
                     const std::string& path) {
    reporting::writeTableFile(storesSheet(grid, order), path);
}

// Rows come in the grid's own order, not a sorted one, and figures go out as their display text: a
// blank cell is an empty string, and an unsummed chain cell is the dash.
std::string storesJson(const StoresGrid& grid) {
    json::Node stores = json::Node::array();
    for (const std::string& s : grid.stores)
        stores.push(s);
    json::Node rows = json::Node::array();
    for (const StoresGrid::Row& r : grid.rows) {
        json::Node values = json::Node::array();
        for (const StoresCell& c : r.cells)
            values.push(c.text);
        json::Node row = json::Node::object();
        row.add("label", r.def->label);
        row.add("section", r.def->section);
        row.add("caption", r.def->caption);
        row.add("values", std::move(values));
        row.add("chain", r.chain.text);
        rows.push(std::move(row));
    }
    json::Node notices = json::Node::array();
    for (const std::string& n : grid.notices)
        notices.push(n);
    json::Node out = json::Node::object();
    out.add("stores", std::move(stores));
    out.add("rows", std::move(rows));
    out.add("notices", std::move(notices));
    return out.toJson(json::Style::Utf8);
}

} // namespace lumeto::dashboard
