// The stores side by side: the grid against the board model store by store,
// the chain column, sorting, the window's chart, export and drill route.
#include "site/Stores.h"
#include "board/Board.h"
#include "board/StoresGrid.h"
#include "dashboard/StoresChart.h"
#include "dashboard/StoresGridModel.h"
#include "dashboard/StoresWindow.h"
#include "detail/UClique.h"
#include "platform/report/AtomicFile.h"
#include "resources/BalanceRecord.h"
#include "resources/DrillDown.h"
#include "tests/dashboard/DashboardFixture.h"
#include "tests/support/TempDir.h"

#include <QBarSet>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace lumeto::dashboard {
namespace {

namespace res = lumeto::resources;
namespace fs = std::filesystem;

// Every figure of every store distinct, about half of them negative.
double figure(std::size_t field, std::size_t store, bool second) {
    // The remainder runs from 0 to 22, so taking off 11 gives factors from -11 to 11 and therefore
    // both signs. It is cast to double before the subtraction because std::size_t would wrap below
    // zero. Field 0 of store 0 gives -11 * 1234.567 = -13580.237 on the first date and -6 *
    // 1234.567 + 0.5 = -7406.902 on the second.
    const double base = double((field * 7 + store * 13 + (second ? 5 : 0)) % 23) - 11.0;
    // When the factor is 0 the quarter per store still tells the stores apart: store 3 gives 0.75,
    // or 1.25 on the second date.
    return base * 1234.567 + double(store) * 0.25 + (second ? 0.5 : 0.0);
}

// Builds one record per store for one date; second picks which of the two sets of figures it gets.
// The number handed to figure() is the field's position among all balance fields, not among the
// Float ones, so a test that recomputes a figure must look the position up in that same list.
std::vector<testing::StoreRecord> chainRecords(bool second) {
    std::vector<testing::StoreRecord> records;
    const auto fields = res::balanceFields();
    for (const site::Store& s : site::stores()) {
        // The record is keyed by filterCode, which is what without() compares, while selectStore
        // is given the store's code.
        testing::StoreRecord r{std::string(s.filterCode), {}};
        for (std::size_t f = 0; f < fields.size(); ++f)
            if (fields[f].type == res::BalanceFieldType::Float)
                r.figures[std::string(fields[f].name)] = figure(f, std::size_t(s.index), second);
        records.push_back(std::move(r));
    }
    return records;
}

// ADD_FAILURE marks the test as failed without leaving it, and row 0 is returned so that callers
// can still index the rows. After such a failure the messages that follow speak of row 0, not of
// the wanted label.
std::size_t rowOf(const StoresGrid& grid, std::string_view label) {
    for (std::size_t i = 0; i < grid.rows.size(); ++i)
        if (grid.rows[i].def->label == label)
            return i;
    ADD_FAILURE() << "no row " << label;
    return 0;
}

// The parameter is the comparison mode: false works with one date, true with the difference
// between two dates. Each TEST_P below therefore runs once per mode.
class StoresGridOf : public testing::BoardFixture, public ::testing::WithParamInterface<bool> {};

// The board, refreshed for one store after another, serves as the reference for a grid that was
// built in one go. Text, colour and the presence of a value must agree for each row and store.
TEST_P(StoresGridOf, EveryCellIsWhatTheBoardModelGivesForThatStore) {
    const bool cmp = GetParam();
    answer("2019-3-15", chainRecords(false));
    answer("2019-3-14", chainRecords(true));
    form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), cmp);
    // A store is chosen before the grid is built, so that the check of "cd" below shows whether
    // building it, which reads the other stores from the same view, moved the form's own record.
    form->selectStore("trevane");
    form->dataUpdate();

    const StoresGrid grid = storesGridOf(form->rvBalancete(), cmp ? &form->rvBalancete2() : nullptr,
                                         daysFromCivil(2019, 3, 15), daysFromCivil(2019, 3, 14));
    // The form's own store choice is as it was.
    EXPECT_EQ(form->rvBalancete().fieldByName("cd").asString(), "TREVANE");
    EXPECT_EQ(grid.comparison, cmp);
    // The counts are asserted because the loop below indexes the cells by store index, and with
    // fewer rows it would pass while comparing less.
    ASSERT_EQ(grid.stores.size(), 10u);
    EXPECT_EQ(grid.stores.front(), std::string(site::stores().front().caption));
    ASSERT_EQ(grid.rows.size(), 204u); // 171 amounts and totals, 33 percentages

    for (const site::Store& s : site::stores()) {
        SCOPED_TRACE(std::string(s.code));
        // The board holds the figures of one store at a time, so the store has to be selected and
        // the click handler run before its entries are read.
        form->selectStore(s.code);
        form->eLojasClick();
        const Board& board = form->board();
        for (std::size_t r = 0; r < grid.rows.size(); ++r) {
            const StoresCell& cell = grid.rows[r].cells[std::size_t(s.index)];
            const BoardEntry* e = board.find(grid.rows[r].def->label);
            ASSERT_NE(e, nullptr) << grid.rows[r].def->label;
            EXPECT_EQ(cell.text, e->text) << e->name;
            EXPECT_EQ(cell.colour, e->color) << e->name;
            // An empty text and a missing value must go together, since sorting goes by the value
            // while the window displays the text.
            EXPECT_EQ(cell.value.has_value(), !e->text.empty()) << e->name;
        }
    }
}

// The expected sums are recomputed from figure() instead of being read back from the grid, so a
// store left out or counted twice would show.
TEST_P(StoresGridOf, TheChainSumsAmountsAndLeavesRatiosAndPercentagesUnsummed) {
    const bool cmp = GetParam();
    answer("2019-3-15", chainRecords(false));
    answer("2019-3-14", chainRecords(true));
    form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), cmp);
    form->dataUpdate();
    const StoresGrid grid = storesGridOf(form->rvBalancete(), cmp ? &form->rvBalancete2() : nullptr,
                                         daysFromCivil(2019, 3, 15), daysFromCivil(2019, 3, 14));

    // Gives the position that chainRecords used for the field, or the number of fields when the
    // name is unknown.
    auto fieldIndex = [](std::string_view name) {
        const auto fields = res::balanceFields();
        for (std::size_t f = 0; f < fields.size(); ++f)
            if (fields[f].name == name)
                return f;
        return fields.size();
    };
    for (const auto& [label, field] :
         {std::pair{"Label3", "estoqueEntradas"}, std::pair{"Label21", "estoqueTotal"},
          std::pair{"Label156", "faturamentoFabrica"}}) {
        SCOPED_TRACE(label);
        const std::size_t f = fieldIndex(field);
        double sum = 0;
        // In comparison mode the chain is the sum of the differences. For field 0, store 0 adds
        // -13580.237 - (-7406.902) = -6173.335.
        for (std::size_t s = 0; s < 10; ++s)
            sum += figure(f, s, false) - (cmp ? figure(f, s, true) : 0.0);
        const StoresCell& chain = grid.rows[rowOf(grid, label)].chain;
        // This must be an ASSERT, because the next line dereferences the optional. The value is
        // compared with a tolerance for rounding in the additions, the text exactly.
        ASSERT_TRUE(chain.value);
        EXPECT_NEAR(*chain.value, sum, 1e-6);
        EXPECT_EQ(chain.text, figureString(sum));
    }
    // A total keeps its blue whatever its sign; another amount is red when negative.
    EXPECT_EQ(grid.rows[rowOf(grid, "Label21")].chain.colour, res::kTotalBlue);
    // Three percentages and a ratio: adding them over the stores would mean nothing, so the chain
    // cell holds the kNotSummed text and no value that a sort could use.
    for (const char* label : {"lf1", "sa9", "lfvT", "Label115"}) {
        SCOPED_TRACE(label);
        const auto& row = grid.rows[rowOf(grid, label)];
        EXPECT_EQ(row.chain.text, kNotSummed);
        EXPECT_FALSE(row.chain.value);
    }
    EXPECT_EQ(grid.rows[rowOf(grid, "Label115")].def->kind, StoresRowKind::Ratio);
    // Percentages are blank in comparison mode, as on the board.
    EXPECT_EQ(grid.rows[rowOf(grid, "lfvT")].cells[0].text, cmp ? "" : "100,00");
}

// The records of a date without some stores'.
std::vector<testing::StoreRecord> without(std::vector<testing::StoreRecord> records,
                                          std::initializer_list<const char*> stores) {
    // The list is taken by value, so the caller's records stay whole. r.cd is a string, so the
    // comparison goes by content and not by pointer.
    std::erase_if(records, [&](const testing::StoreRecord& r) {
        return std::find(stores.begin(), stores.end(), r.cd) != stores.end();
    });
    return records;
}

class StoresNotices : public testing::BoardFixture {};

// Each case pairs two dates whose records may lack a store. One missing record on either date must
// blank the store's whole column, raise a notice naming store and date, and keep the store out of
// the chain sum.
TEST_F(StoresNotices, AStoreWithoutItsRecordOnADateShowsNoFiguresAndIsLeftOutOfTheChain) {
    // The 15th is complete, the 14th lacks PELVANO (index 1) and the 13th lacks FESTAMO (index 9).
    // Comparing the 14th with the 13th therefore blanks both columns.
    answer("2019-3-15", chainRecords(false));
    answer("2019-3-14", without(chainRecords(true), {"PELVANO"}));
    answer("2019-3-13", without(chainRecords(false), {"FESTAMO"}));
    const char* const pelvano = "Sem dados da loja PELVANO em 14/03/2019";
    const struct {
        const char* why;
        int day, compareDay; // compareDay 0: one date
        std::vector<std::string> notices;
        std::vector<std::size_t> blank; // store indexes
    } cases[] = {
        {"the comparison date lacks it", 15, 14, {pelvano}, {1}},
        {"the calculation date lacks it", 14, 15, {pelvano}, {1}},
        {"the one date lacks it", 14, 0, {pelvano}, {1}},
        {"one store on each date",
         14,
         13,
         {pelvano, "Sem dados da loja FESTAMO em 13/03/2019"},
         {1, 9}},
        {"every store is there", 15, 0, {}, {}},
    };
    // One window serves all the cases, so setGrid must also take away what the case before left:
    // the last case has no notices and expects the notice line hidden.
    StoresWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const bool cmp = c.compareDay != 0;
        // Without comparison the form still needs a second date and gets the day before, which
        // must not raise a notice: the case with the 14th alone expects nothing about the 13th.
        form->setDates(QDate(2019, 3, c.day), QDate(2019, 3, cmp ? c.compareDay : c.day - 1), cmp);
        form->dataUpdate();
        const StoresGrid grid =
            storesGridOf(form->rvBalancete(), cmp ? &form->rvBalancete2() : nullptr,
                         daysFromCivil(2019, 3, c.day), daysFromCivil(2019, 3, c.compareDay));
        EXPECT_EQ(grid.notices, c.notices);
        const std::size_t label3 = rowOf(grid, "Label3");

        window.setGrid(grid);
        // The window is never shown in this test, so isVisibleTo asks whether the label would
        // appear along with it; isVisible would be false in each case.
        EXPECT_EQ(window.notices()->isVisibleTo(&window), !c.notices.empty());
        std::string lines;
        for (const std::string& n : c.notices)
            lines += (lines.empty() ? "" : "\n") + n;
        EXPECT_EQ(window.notices()->text().toStdString(), lines);
        const StoresGridModel& m = *window.model();
        // Model rows include the section headings, so a grid row has to be translated before it is
        // used in an index. Columns are shifted as well: column 0 is the caption, hence int(i) + 1
        // further down.
        const int shown = m.modelRow(label3);
        double chain = 0;
        for (const site::Store& s : site::stores()) {
            SCOPED_TRACE(std::string(s.code));
            const auto i = std::size_t(s.index);
            const bool blank = std::find(c.blank.begin(), c.blank.end(), i) != c.blank.end();
            // No figure of the store anywhere in its column: blank, not zeros.
            for (const StoresGrid::Row& r : grid.rows) {
                if (blank) {
                    ASSERT_EQ(r.cells[i].text, "") << r.def->label;
                }
            }
            EXPECT_EQ(m.index(shown, int(i) + 1).data().toString().isEmpty(), blank);
            // Adds up the stores that have figures, which is what the chain must equal. A blank
            // store has no value, so dereferencing it here would be undefined.
            if (!blank)
                chain += *grid.rows[label3].cells[i].value;
        }
        ASSERT_TRUE(grid.rows[label3].chain.value);
        EXPECT_NEAR(*grid.rows[label3].chain.value, chain, 1e-6);
    }
}

// The generator gives the two runs readable names in place of 0 and 1; GoogleTest requires such
// names to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(BothModes, StoresGridOf, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Comparison" : "OneDate"; });

TEST(StoresRows, FollowTheBoardSectionsWithCaptionsLevelsAndLinks) {
    const auto sections = storesSections();
    ASSERT_EQ(sections.size(), 11u);
    EXPECT_EQ(sections[0].name, "Estoque");
    EXPECT_EQ(sections[8].name, "Fat. Mov. Estoque"); // before "Saldo Geral", as the fill goes
    EXPECT_EQ(sections[9].name, "Saldo Geral");
    // Walks the sections with a running offset: each must begin where the one before ended, and
    // the last must end at the row count. That proves they cover the rows without gap or overlap,
    // which sorting inside a section relies on.
    std::size_t next = 0;
    for (const auto& s : sections) {
        EXPECT_EQ(s.first, next) << s.name;
        next += s.count;
    }
    EXPECT_EQ(next, storesRows().size());

    // An empty kind stands for a row without a drill link. The level is the depth of the caption,
    // which the window turns into indentation.
    const struct {
        const char* label;
        const char* section;
        const char* caption;
        int level;
        const char* kind;
    } cases[] = {
        {"Label3", "Estoque", "Entradas", 0, "BalEntradas"},
        {"Label143", "Estoque", "Moto", 2, "BalVendas"},
        {"Label11", "Estoque", "Loja", 1, ""},
        {"Label100", "Faturamento", "Bicicleta", 0, ""},
        {"lf2", "Faturamento", "Peças (%)", 1, ""},
        {"Label157", "Fat. Mov. Estoque", "Total · Faturamento", 0, ""},
        {"Label149", "Saldo Geral", "Total Geral", 0, "BalContasPagar"},
        {"Label115", "Saldo Geral", "Endividamento (%)", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const StoresRowDef* r = findStoresRow(c.label);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->section, c.section);
        EXPECT_EQ(r->caption, c.caption);
        EXPECT_EQ(r->level, c.level);
        EXPECT_EQ(r->drillKind, c.kind);
    }
    // Counts the rows with a link against the link table, so a link that found no row, or a row
    // given one too many, makes the totals differ.
    std::size_t links = 0;
    for (const auto& r : storesRows())
        links += r.drillKind.empty() ? 0 : 1;
    EXPECT_EQ(links, res::drillLinks().size());
}

// A grid of made-up boards: a value per store for the labels listed, blank elsewhere.
StoresGrid madeUpGrid(const std::map<std::string, std::vector<std::optional<double>>>& values) {
    std::vector<StoreBoard> boards;
    // Each board is a function from label to figure. It captures s by copy because the loop goes
    // on changing it, and values by reference, which is enough since the grid is built before this
    // function returns.
    for (std::size_t s = 0; s < site::stores().size(); ++s)
        boards.push_back([&values, s](std::string_view label) {
            const auto it = values.find(std::string(label));
            // A label not listed and a nullopt entry both give a blank figure. The store index is
            // not checked here, so each list must hold one entry per store.
            if (it == values.end() || !it->second[s])
                return StoreFigure{};
            const double v = *it->second[s];
            return StoreFigure{figureString(v), v, v < 0 ? res::kNegativeRed : res::kBlack};
        });
    return buildStoresGrid(boards, false);
}

// Small numbers whose order can be seen by eye. Label5 has no value at store index 2, which tells
// a blank from a zero, and Label3 has a real 0 at index 3. The rows not listed are blank for all
// stores.
const std::map<std::string, std::vector<std::optional<double>>> kValues = {
    {"Label3", {5, -2, 3, 0, 1, 1, 1, 1, 1, 1}},
    {"Label5", {9, 4, std::nullopt, 0, 1, 1, 1, 1, 1, 1}},
    {"Label7", {1, 7, -8, 0, 1, 1, 1, 1, 1, 1}},
    {"Label106", {-100, 250.5, 0, 3, -4, 5, 6, 7, 8, 9}},
};

TEST(StoresSort, SortsEachSectionByTheColumnAndKeepsSectionsAndBlanksLast) {
    const StoresGrid grid = madeUpGrid(kValues);
    const auto estoque = storesSections()[0];
    // With no sort column the order must be the identity, that is, the board's own order.
    const auto board = storesRowOrder(grid, std::nullopt, false);
    for (std::size_t i = 0; i < board.size(); ++i)
        ASSERT_EQ(board[i], i);

    // Store index 1 holds 7 for Label7, 4 for Label5 and -2 for Label3, so descending order begins
    // with Label7 and Label5.
    const auto down = storesRowOrder(grid, 1, true);
    EXPECT_EQ(grid.rows[down[estoque.first]].def->label, "Label7");
    EXPECT_EQ(grid.rows[down[estoque.first + 1]].def->label, "Label5");
    // Store 2 upwards: -8, 3, then the blanks (Label5's among them) in board order.
    const auto up = storesRowOrder(grid, 2, false);
    EXPECT_EQ(grid.rows[up[estoque.first]].def->label, "Label7");
    EXPECT_EQ(grid.rows[up[estoque.first + 1]].def->label, "Label3");
    for (std::size_t i = estoque.first + 2; i < estoque.first + estoque.count; ++i)
        EXPECT_FALSE(grid.cell(up[i], 2).value) << grid.rows[up[i]].def->label;
    // Two blank rows compare as equal, so their order shows that the sort keeps the board's order
    // among equals.
    EXPECT_LT(up[estoque.first + 2], up[estoque.first + 3]);
    // Rows never leave their section.
    for (const auto& s : storesSections())
        for (std::size_t i = s.first; i < s.first + s.count; ++i) {
            EXPECT_GE(down[i], s.first);
            EXPECT_LT(down[i], s.first + s.count);
        }
    // By the chain: Label3 sums to 12, Label7 to 5.
    const auto chain = storesRowOrder(grid, grid.stores.size(), true);
    EXPECT_EQ(grid.rows[chain[estoque.first]].def->label, "Label5");
    EXPECT_EQ(grid.rows[chain[estoque.first + 1]].def->label, "Label3");
}

class StoresWindowTest : public ::testing::Test {
protected:
    // Widgets cannot be created before the application object exists, so it is ensured once, ahead
    // of the first SetUp.
    static void SetUpTestSuite() { testing::ensureApplication(); }
    void SetUp() override {
        window = std::make_unique<StoresWindow>();
        window->setGrid(madeUpGrid(kValues));
        // The handler only records the label and store code it is given, so the tests can check
        // the route without opening a detail window.
        window->setDrillHandler([this](const std::string& label, const std::string& store) {
            drilled.emplace_back(label, store);
        });
    }
    // Looks the row up afresh on each call, because a sort moves figures to other model rows. A
    // number kept from before a titleClick may point at another figure.
    int modelRowOf(std::string_view label) const {
        const auto& grid = window->model()->grid();
        return window->model()->modelRow(rowOf(grid, label));
    }
    std::unique_ptr<StoresWindow> window;
    std::vector<std::pair<std::string, std::string>> drilled;
};

TEST_F(StoresWindowTest, ShowsSectionHeadingsStoreColumnsAndTheChain) {
    StoresGridModel& m = *window->model();
    // The 204 figures plus one heading for each of the 11 sections. The 12 columns are the
    // caption, ten stores and the chain, so the chain is column 11.
    EXPECT_EQ(m.rowCount(), 204 + 11);
    ASSERT_EQ(m.columnCount(), 12);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Conta");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8(site::stores()[0].caption.data()));
    EXPECT_EQ(m.headerData(11, Qt::Horizontal, Qt::DisplayRole).toString(), "Rede");
    EXPECT_TRUE(m.isHeading(0));
    EXPECT_EQ(m.index(0, 0).data().toString(), "Estoque");
    EXPECT_EQ(window->grid()->columnSpan(0, 0), 12);
    EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 100, 0));
    const int l143 = modelRowOf("Label143");
    // Label143 has level 2 and is indented by eight spaces, four for each level.
    EXPECT_EQ(m.index(l143, 0).data().toString(), "        Moto");
    const int l3 = modelRowOf("Label3");
    EXPECT_EQ(m.index(l3, 1).data().toString(), "5,00");
    EXPECT_EQ(m.index(l3, 2).data().toString(), "-2,00");
    EXPECT_EQ(m.index(l3, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(m.index(l3, 11).data().toString(), "12,00");
    EXPECT_EQ(m.index(modelRowOf("lf1"), 11).data().toString(), "—");
    // Striped from each section's first figure.
    EXPECT_FALSE(m.index(l3, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(m.index(l3 + 1, 1).data(Qt::BackgroundRole).isValid());
}

// The first click on a store column sorts downwards, the second upwards, and a click on column 0
// goes back to board order. Column 2 is store index 1, with 7 for Label7, 4 for Label5 and -2 for
// Label3.
TEST_F(StoresWindowTest, ATitleClickSortsEachSectionAndAgainTheOtherWayTheCaptionRestores) {
    window->grid()->selectRow(modelRowOf("Label3"));
    window->titleClick(2);
    const int first = 1; // below the "Estoque" heading
    auto labelAt = [this](int row) {
        return window->model()->grid().rows[*window->model()->gridRow(row)].def->label;
    };
    EXPECT_EQ(labelAt(first), "Label7");
    // Label3 was in model row 1 when it was selected and is in row 3 after the sort, so the
    // current row must have moved with it.
    EXPECT_TRUE(window->model()->sortDescending());
    // The selection follows its figure.
    EXPECT_EQ(window->grid()->currentIndex().row(), modelRowOf("Label3"));
    window->titleClick(2);
    EXPECT_FALSE(window->model()->sortDescending());
    EXPECT_EQ(labelAt(first), "Label3"); // -2 is the lowest value of store 2
    window->titleClick(0);
    EXPECT_FALSE(window->model()->sortColumn());
    EXPECT_EQ(labelAt(first), "Label3");
    // Label140 is blank in this grid, and a sort would put it after the rows with values. Finding
    // it second proves that the board's order is back.
    EXPECT_EQ(labelAt(first + 1), "Label140");
}

TEST_F(StoresWindowTest, DoubleClickOpensALinkedFigureForTheCellsStoreOnly) {
    const int row = modelRowOf("Label106");
    // Column 3 belongs to store index 2, as column 0 is the caption. The handler must receive that
    // store's code, not its caption.
    EXPECT_TRUE(window->cellDoubleClick(window->model()->index(row, 3)));
    ASSERT_EQ(drilled.size(), 1u);
    EXPECT_EQ(drilled[0], std::pair(std::string("Label106"), std::string(site::stores()[2].code)));
    // Not a link, the caption, the chain, a heading: nothing.
    EXPECT_FALSE(window->cellDoubleClick(window->model()->index(modelRowOf("Label11"), 3)));
    EXPECT_FALSE(window->cellDoubleClick(window->model()->index(row, 0)));
    EXPECT_FALSE(window->cellDoubleClick(window->model()->index(row, 11)));
    EXPECT_FALSE(window->cellDoubleClick(window->model()->index(0, 3)));
    // The refused cells must not only return false but also leave the handler uncalled.
    EXPECT_EQ(drilled.size(), 1u);
}

TEST_F(StoresWindowTest, SelectingARowChartsItsTenStoresInOrderNegativesRed) {
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_FALSE(window->chartButton()->isEnabled());
    window->grid()->selectRow(modelRowOf("Label106"));
    StoresChart& chart = *window->chart();
    EXPECT_TRUE(window->chartButton()->isEnabled());
    EXPECT_EQ(chart.title(), "Faturamento › Total Loja");
    // The chart keeps two bar sets of ten entries each. A store's value goes into the set of its
    // sign and a 0 into the other, so an index means the same store in both: store 0 has -100 and
    // 0, store 1 has 0 and 250.5. A value of 0 counts as positive.
    const auto& bars = chart.bars();
    ASSERT_EQ(bars.size(), 10u);
    const auto& values = kValues.at("Label106");
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].store, QString::fromUtf8(site::stores()[i].caption.data()));
        const double v = *values[i];
        EXPECT_EQ(bars[i].negative, v < 0);
        EXPECT_EQ(chart.negativeSet()->at(qsizetype(i)), v < 0 ? v : 0.0);
        EXPECT_EQ(chart.positiveSet()->at(qsizetype(i)), v < 0 ? 0.0 : v);
        EXPECT_EQ(chart.valueLabels()[i], QString::fromStdString(figureString(v)));
    }
    EXPECT_EQ(chart.negativeSet()->color(), QColor(255, 0, 0));
    // A heading clears it.
    window->grid()->selectRow(0);
    EXPECT_TRUE(chart.bars().empty());
    EXPECT_FALSE(window->chartButton()->isEnabled());
}

TEST_F(StoresWindowTest, TheChartsTitleAndTheProposedFileNamesCarryTheDates) {
    window->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->proposedExportName(), "Lojas lado a lado - 15-03-2019.xlsx");
    // This row is blank for all stores in the made-up grid; its title and file name come from
    // section, caption and dates alone.
    window->grid()->selectRow(modelRowOf("Label83"));
    EXPECT_EQ(window->chart()->title(), "Movimento - Caixa/Banco › Total Geral · 15/03/2019");
    // No slash of the caption reaches the name as a folder.
    EXPECT_EQ(window->proposedChartName(),
              "Gráfico - Movimento - Caixa-Banco - Total Geral - 15-03-2019.png");

    // With comparison on, both the title and the file name must tell the two dates, where before
    // they carried only the first.
    window->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), true);
    window->grid()->selectRow(modelRowOf("Label106"));
    EXPECT_EQ(window->chart()->title(),
              "Faturamento › Total Loja · diferença entre 15/03/2019 e 14/03/2019");
    EXPECT_EQ(window->proposedExportName(),
              "Lojas lado a lado - 15-03-2019 comparado a 14-03-2019.xlsx");
}

TEST_F(StoresWindowTest, EscClosesItWhereverTheFocusIs) {
    // The fixture's unique_ptr owns the window and the loop shows it twice, so closing it must
    // hide it and not delete it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (QWidget* focus :
         {static_cast<QWidget*>(window->grid()), static_cast<QWidget*>(window->chart())}) {
        // The key press of the round before hid the window, so it is shown again before the next
        // widget takes the focus.
        window->show();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(StoresWindowTest, ExportWritesTheGridAsShownAndTheChartAsPng) {
    const lumeto::testing::TempDir temp("stores");
    const fs::path& dir = temp.path();
    window->titleClick(2);
    window->exportTo(QString::fromStdString((dir / "l.csv").string()));
    const std::string csv = reporting::readTextFile((dir / "l.csv").string());
    // The literal is split after the byte order mark because a hex escape takes in each hex digit
    // that follows, and the C of "Conta" is one.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"
                                "Conta;"));
    // Sorted as shown: the "Estoque" heading, then store 2's largest.
    EXPECT_NE(csv.find("Rede\r\nEstoque\r\nDevoluções;1,00;7,00;-8,00;"), std::string::npos);
    // Eleven semicolons: one after the caption and one after each of the ten empty store cells.
    // The dash of the chain is written even though the stores are blank.
    EXPECT_NE(csv.find("Bicicleta (%);;;;;;;;;;;—\r\n"), std::string::npos);
    window->exportTo(QString::fromStdString((dir / "l.XLSX").string()));
    // An XLSX file is a ZIP archive, which starts with "PK". The upper-case extension shows that
    // the format is chosen without regard to case.
    EXPECT_EQ(reporting::readTextFile((dir / "l.XLSX").string()).substr(0, 2), "PK");
    EXPECT_THROW(window->exportTo(QString::fromStdString((dir / "l.txt").string())),
                 reporting::ReportError);

    // The chart draws the selected row, so one is selected first. The image takes the size asked
    // for, although the window was never shown.
    window->grid()->selectRow(modelRowOf("Label106"));
    const QString png = QString::fromStdString((dir / "g.png").string());
    window->chart()->savePng(png, {800, 400});
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(800, 400));
}

// The form's button: the window over the loaded views, its drill route the board's.
class StoresButton : public testing::BoardFixture {};

TEST_F(StoresButton, OpensTheChainOfTheLoadedDatesAndDrillsForTheCellsStore) {
    answer("2019-3-15", chainRecords(false));
    form->selectStore("arvela");
    form->dataUpdate();
    std::vector<std::string> details;
    form->setDetailPresenter([&](std::unique_ptr<detail::TfrmLocalizarPedido> w) {
        details.push_back(w->windowTitle().toStdString());
    });
    std::unique_ptr<StoresWindow> shown;
    // The presenter receives ownership of the window. Moving it into shown keeps it alive after
    // the click returns, so that its cells can still be used.
    form->setStoresPresenter([&](std::unique_ptr<StoresWindow> w) { shown = std::move(w); });
    form->SpeedButton3->click();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(form->SpeedButton3->text(), "Lojas");
    const StoresGrid& grid = shown->model()->grid();
    EXPECT_EQ(grid.rows.size(), 204u);
    EXPECT_FALSE(grid.comparison);
    EXPECT_EQ(StoresWindow::datesSubtitle(QDate(2019, 3, 15), QDate(2019, 3, 14), true),
              "Diferença entre 15/03/2019 e 14/03/2019");
    const int row = shown->model()->modelRow(rowOf(grid, "Label106"));
    // The service has no rows for it here: the route is what counts.
    ui::ErrorRecorder errors;
    // Column 1 + 4 is the store at index 4, past the caption column.
    ui::guard(shown.get(), [&] { shown->cellDoubleClick(shown->model()->index(row, 1 + 4)); });
    // Keeps the last request for details that reached the test server. It stays empty when none
    // was sent, and then the check below fails.
    std::string requested;
    for (const auto& r : server.requests())
        if (r.target.find("/detalhamento/") != std::string::npos)
            requested = r.target;
    // The path carries the kind in lower case, the code of the store that was clicked, and a
    // period from the first of the month up to the loaded date.
    EXPECT_NE(requested.find("/balfaturamento/" + std::string(site::stores()[4].code) +
                             "/2019-3-01/2019-3-15"),
              std::string::npos)
        << requested;
    // The board's own store is untouched.
    EXPECT_EQ(form->rvBalancete().fieldByName("cd").asString(), "ARVELA");
}

} // namespace
} // namespace lumeto::dashboard
