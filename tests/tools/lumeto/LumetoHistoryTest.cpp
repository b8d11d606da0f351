// lumeto history run as a child process against the demo service.
#include "platform/json/JsonValue.h"
#include "tests/tools/lumeto/DemoSite.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <iterator>

namespace lumeto::testing {
namespace {

namespace fs = std::filesystem;

// The number behind a figure as the board writes it ("1.234,56").
double boardNumber(const std::string& text) {
    // Points group thousands and are dropped, and the comma becomes the decimal point: "1.234,56"
    // turns into "1234.56" and is read as 1234.56.
    std::string plain;
    for (char c : text)
        if (c != '.')
            plain += c == ',' ? '.' : c;
    // std::stod throws std::invalid_argument for a text without a number, so a board cell that
    // shows no figure ends the test with an error and does not pass as zero.
    return std::stod(plain);
}

TEST(LumetoHistory, EachDayIsTheBoardOfThatDayAndAMissingRecordIsAGapWithItsReason) {
    // PELVANO did not calculate on the 14th.
    DemoSite site("127.0.0.241", true, "arvela", {{1, daysFromCivil(2019, 3, 14)}});
    const LumetoRun r =
        site.run({"history", "--figure", "Label106", "--from", "2019-3-13", "--to", "2019-3-15",
                  "--csv", "h.csv", "--xlsx", "h.xlsx", "--png", "h.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto h = json::Value::parse(r.out);
    EXPECT_EQ(h.at("figure").text(), "Label106");
    EXPECT_EQ(h.at("caption").text(), "Faturamento › Total Loja");
    // Both ends of the period count: the 13th, 14th and 15th give indexes 0, 1 and 2 in each
    // series below.
    ASSERT_EQ(h.at("dates").size(), 3u);
    EXPECT_EQ(h.at("dates").element(0).text(), "13/03/2019");
    ASSERT_EQ(h.at("stores").size(), 10u);

    // Each day's value is what the board of that day shows.
    for (const char* day : {"2019-3-13", "2019-3-15"}) {
        const LumetoRun board = site.run({"board", "--store", "pelvano", "--date", day});
        ASSERT_EQ(board.status, 0) << board.err;
        // Character 8 is the last digit of the day: '3' in "2019-3-13" selects index 0, and '5' in
        // "2019-3-15" selects index 2. Index 1 is the gap and is checked apart.
        const std::size_t i = day[8] == '3' ? 0 : 2;
        EXPECT_DOUBLE_EQ(
            h.at("stores").at("PELVANO").element(i).asDouble(),
            boardNumber(json::Value::parse(board.out).at("Label106").at("text").text()));
    }
    EXPECT_TRUE(h.at("stores").at("PELVANO").element(1).isNull()) << "a gap, not a zero";
    EXPECT_FALSE(h.at("stores").at("ARVELA").element(1).isNull());
    // One store without a record is enough to leave the chain without a value for that day, though
    // ARVELA has its own; a sum of the remaining stores would look like a full total.
    EXPECT_TRUE(h.at("rede").element(1).isNull());
    EXPECT_FALSE(h.at("rede").element(0).isNull());
    const auto& missing = h.at("missing");
    // The single absent record is reported twice, first for the store and then for the chain that
    // depends on it.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing.element(0).at("date").text(), "14/03/2019");
    EXPECT_EQ(missing.element(0).at("store").text(), "PELVANO");
    EXPECT_EQ(missing.element(0).at("reason").text(), "Sem dados da loja PELVANO em 14/03/2019");
    EXPECT_EQ(missing.element(1).at("store").text(), "Rede");

    // The CSV is for a Brazilian spreadsheet: dates as written, decimal commas, gaps blank.
    std::ifstream csv(site.dir() / "h.csv", std::ios::binary);
    // Binary mode keeps the \r\n pairs that the searches below rely on, and {} is the
    // end-of-stream iterator.
    const std::string text((std::istreambuf_iterator<char>(csv)), {});
    // The leading \r\n means that the column headings are not the first line of the file.
    EXPECT_NE(text.find("\r\nData;Arvela;Pelvano;"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n14/03/2019;"), std::string::npos);
    EXPECT_NE(text.find("Sem dados da loja PELVANO em 14/03/2019"), std::string::npos);
    EXPECT_GT(fs::file_size(site.dir() / "h.xlsx"), 0u);
    const QImage png(QString::fromStdString((site.dir() / "h.png").string()));
    // A QImage that could not load its file is null and has width 0, so this also proves that the
    // PNG can be read.
    EXPECT_EQ(png.width(), 1200);

    // One store alone keeps its own gaps and the chain's.
    const LumetoRun one = site.run({"history", "--figure", "faturamentoloja", "--from", "2019-3-14",
                                    "--to", "2019-3-14", "--store", "arvela"});
    ASSERT_EQ(one.status, 0) << one.err;
    const auto o = json::Value::parse(one.out);
    // The field was asked for in lower case; it is found all the same and reported in its own
    // spelling.
    EXPECT_EQ(o.at("figure").text(), "faturamentoLoja");
    EXPECT_EQ(o.at("stores").size(), 1u);
    // PELVANO's gap is left out because that store was not asked for, but it still empties the
    // chain's value, so the entry for Rede stays.
    EXPECT_EQ(o.at("missing").size(), 1u);
    EXPECT_EQ(o.at("missing").element(0).at("store").text(), "Rede");
}

TEST(LumetoHistory, UsageErrorsAndAServiceThatDoesNotAnswer) {
    // With no service running, status 2 can only come from checking the words first; a command
    // that got as far as asking for data ends with 1, as in the last case.
    DemoSite site("127.0.0.242", false);
    const struct {
        std::vector<std::string> words;
        int status;
        const char* says;
    } cases[] = {
        {{"history", "--from", "2019-3-1", "--to", "2019-3-2"}, 2, "--figure"},
        {{"history", "--figure", "Label999", "--from", "2019-3-1", "--to", "2019-3-2"},
         2,
         "figura desconhecida para --figure: 'Label999'"},
        {{"history", "--figure", "Label106", "--from", "2019-3-32", "--to", "2019-4-2"},
         2,
         "data inválida para --from"},
        {{"history", "--figure", "Label106", "--from", "2019-3-2", "--to", "2019-3-1"},
         2,
         "A data inicial 02/03/2019 é posterior à final 01/03/2019"},
        {{"history", "--figure", "Label106", "--from", "2019-3-1", "--to", "2019-3-2", "--store",
          "lojax"},
         2,
         "loja desconhecida"},
        // Nobody answers on 127.0.0.242: no JSON of gaps alone, no file.
        {{"history", "--figure", "Label106", "--from", "2019-3-1", "--to", "2019-3-2", "--xlsx",
          "h.xlsx"},
         1,
         "lumeto: "},
    };
    for (const auto& c : cases) {
        const LumetoRun r = site.run(c.words);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Standard output stays empty on failure, so a script reading it never gets a partial JSON
        // document.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(fs::exists(site.dir() / "h.xlsx"));
}

} // namespace
} // namespace lumeto::testing
