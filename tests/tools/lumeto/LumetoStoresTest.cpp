// lumeto stores run as a child process against the demo service.
#include "platform/json/JsonValue.h"
#include "tests/tools/lumeto/DemoSite.h"

#include "tests/support/CommandOutput.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <regex>

namespace lumeto::testing {
namespace {

namespace fs = std::filesystem;

// An .xlsx file is a ZIP archive of XML parts; part is the path of one of them inside it.
std::string unzip(const fs::path& file, const char* part) {
    return lumeto::testing::zipPart(file.string(), part);
}

// The order must be that of the grid's columns, because the test below uses one index for both:
// kStores[3] is "varencal", and column 3 is headed "Varençal".
const char* const kStores[] = {"arvela",  "pelvano", "trevane",    "varencal",  "osterna",
                               "talvera", "morene",  "pv-talvera", "pv-corina", "festamo"};

// Compares the grid with the board command, store by store, so the two commands cannot drift
// apart. Each mode takes one run for the grid and ten for the boards, 22 child processes in all.
TEST(LumetoStores, EachStoresColumnIsThatStoresBoardInBothModes) {
    DemoSite site("127.0.0.211", true);
    for (const bool cmp : {false, true}) {
        SCOPED_TRACE(cmp ? "comparison" : "one date");
        std::vector<std::string> dates = {"--date", "2019-3-15"};
        // The same date words go to both commands, so a comparison grid is held against comparison
        // boards.
        if (cmp)
            dates.insert(dates.end(), {"--compare", "2019-3-10"});
        std::vector<std::string> words = {"stores"};
        words.insert(words.end(), dates.begin(), dates.end());
        const LumetoRun r = site.run(words);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto grid = json::Value::parse(r.out);
        ASSERT_EQ(grid.at("stores").size(), 10u);
        EXPECT_EQ(grid.at("stores").element(3).text(), "Varençal");
        const auto& rows = grid.at("rows");
        ASSERT_EQ(rows.size(), 204u);
        for (std::size_t s = 0; s < 10; ++s) {
            SCOPED_TRACE(kStores[s]);
            std::vector<std::string> boardWords = {"board", "--store", kStores[s]};
            boardWords.insert(boardWords.end(), dates.begin(), dates.end());
            const LumetoRun board = site.run(boardWords);
            ASSERT_EQ(board.status, 0) << board.err;
            const auto figures = json::Value::parse(board.out);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto& row = rows.element(i);
                // A row's label is the key of the same figure in the board, so rows are matched by
                // label and not by position. The formatted texts are compared, which covers
                // rounding and signs as well as the amounts.
                EXPECT_EQ(row.at("values").element(s).text(),
                          figures.at(row.at("label").text()).at("text").text())
                    << row.at("label").text();
            }
        }
    }
}

TEST(LumetoStores, WritesTheWorkbookTheCsvAndTheChartOfOneFigure) {
    DemoSite site("127.0.0.212", true);
    const LumetoRun r = site.run({"stores", "--date", "2019-3-15", "--xlsx", "lojas.xlsx", "--csv",
                                  "lojas.csv", "--chart", "Label106", "--png", "g.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto grid = json::Value::parse(r.out);
    // The chain's total is taken from the printed JSON and later looked for in the CSV, so no
    // amount is written into the test.
    std::string chain;
    for (std::size_t i = 0; i < grid.at("rows").size(); ++i)
        if (grid.at("rows").element(i).at("label").text() == "Label106")
            chain = grid.at("rows").element(i).at("chain").text();
    // An empty text would reduce the search below to ";\r\n", which a row with a blank last cell
    // would satisfy.
    ASSERT_FALSE(chain.empty());

    // Column L ("Rede") holds numbers, not texts.
    const std::string sheet = unzip(site.dir() / "lojas.xlsx", "xl/worksheets/sheet1.xml");
    // Column A has the account names and B to K the ten stores, which makes the chain the twelfth
    // column, L.
    EXPECT_NE(sheet.find("<c r=\"L1\" s="), std::string::npos);
    // The tag must close right after the style attribute. A text cell carries a type attribute as
    // well, so neither the heading in L1 nor a "—" is counted.
    const std::regex numberCell(R"re(<c r="L\d+" s="\d+"><v>-?[0-9.eE+-]+</v></c>)re");
    const auto numbers = std::distance(std::sregex_iterator(sheet.begin(), sheet.end(), numberCell),
                                       std::sregex_iterator());
    // With 204 rows in the grid, 170 numbers leave 34 cells showing "—".
    EXPECT_EQ(numbers, 170); // 171 amounts and totals but the debt ratio; the rest are "—"

    const std::string csv = slurp(site.dir() / "lojas.csv");
    // The byte order mark tells spreadsheet programs that the file is UTF-8. The literal is split
    // after it because the C of "Conta" is a hex digit and would be read as part of the \xBF
    // escape.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"
                                "Conta;Arvela;Pelvano;"));
    // The CSV leaves out the thousands points but keeps the decimal comma: "1.234,56" on the grid
    // is "1234,56" in the file.
    std::string plain = chain;
    plain.erase(std::remove(plain.begin(), plain.end(), '.'), plain.end());
    EXPECT_NE(csv.find("Total Loja;"), std::string::npos);
    // The line break after the amount pins it to the last column.
    EXPECT_NE(csv.find(";" + plain + "\r\n"), std::string::npos) << plain;

    const QImage png(QString::fromStdString((site.dir() / "g.png").string()));
    EXPECT_EQ(png.size(), QSize(1000, 500));
}

TEST(LumetoStores, AStoreWithoutItsRecordIsABlankColumnToldOnStandardError) {
    // PELVANO, the configured store, has no record on 14/03/2019; no store
    // has one on 13/03/2019.
    std::vector<demo::MissingRecord> missing{{1, daysFromCivil(2019, 3, 14)}};
    // Store numbers run from 0 to 9 in the order of kStores, so this removes the 13th for every
    // store.
    for (int s = 0; s < 10; ++s)
        missing.push_back({s, daysFromCivil(2019, 3, 13)});
    DemoSite site("127.0.0.214", true, "pelvano", missing);
    const char* const notice = "Sem dados da loja PELVANO em 14/03/2019";
    // The absent date is first the one compared with and then the main one; both must lead to the
    // same blank column and the same notice.
    for (const auto& dates :
         {std::vector<std::string>{"--date", "2019-3-15", "--compare", "2019-3-14"},
          std::vector<std::string>{"--date", "2019-3-14"}}) {
        SCOPED_TRACE(dates.size());
        std::vector<std::string> words = {"stores"};
        words.insert(words.end(), dates.begin(), dates.end());
        const LumetoRun r = site.run(words);
        // The other nine stores are a grid: it is given.
        EXPECT_EQ(r.status, 0) << r.err;
        // The whole stream is compared, so the notice must appear once and alone, also when two
        // dates were read.
        EXPECT_EQ(r.err, std::string("lumeto: ") + notice + "\n");
        const auto grid = json::Value::parse(r.out);
        ASSERT_EQ(grid.at("notices").size(), 1u);
        EXPECT_EQ(grid.at("notices").element(0).text(), notice);
        const auto& rows = grid.at("rows");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& values = rows.element(i).at("values");
            // Index 1 is PELVANO. In the comparison its cells are blank too, although the 15th has
            // a record: one side alone gives no figure.
            EXPECT_EQ(values.element(1).text(), "") << rows.element(i).at("label").text();
        }
        // Another store of the same reply keeps its figures.
        EXPECT_NE(rows.element(0).at("values").element(0).text(), "");
    }
    // No store at all: nothing to give.
    const LumetoRun none = site.run({"stores", "--date", "2019-3-13", "--csv", "l.csv"});
    EXPECT_EQ(none.status, 1);
    // The line is searched for and not compared with the whole stream, so messages about other
    // stores may stand beside it.
    EXPECT_NE(none.err.find("lumeto: Sem dados da loja FESTAMO em 13/03/2019\n"), std::string::npos)
        << none.err;
    EXPECT_TRUE(none.out.empty());
    EXPECT_FALSE(fs::exists(site.dir() / "l.csv"));
}

TEST(LumetoStores, UsageErrorsAndAFailingServiceExitAsTheOtherCommands) {
    // No service runs here, so the cases with status 2 also show that dates, labels and the
    // pairing of --chart with --png are checked before any data is asked for.
    DemoSite site("127.0.0.213", false);
    const struct {
        std::vector<std::string> words;
        int status;
        const char* says;
    } cases[] = {
        {{"stores"}, 2, "--date"},
        {{"stores", "--date", "2019-13-1"}, 2, "data inválida"},
        {{"stores", "--date", "2019-3-15", "--chart", "Label106"}, 2, "--png"},
        {{"stores", "--date", "2019-3-15", "--chart", "Label999", "--png", "g.png"}, 2, "Label999"},
        // Nobody answers on 127.0.0.213: no grid of zeros, no file.
        {{"stores", "--date", "2019-3-15", "--xlsx", "l.xlsx"}, 1, "lumeto: "},
    };
    for (const auto& c : cases) {
        const LumetoRun r = site.run(c.words);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The last case named this workbook; a failed query must not leave one behind that looks like
    // a result.
    EXPECT_FALSE(fs::exists(site.dir() / "l.xlsx"));
}

} // namespace
} // namespace lumeto::testing
