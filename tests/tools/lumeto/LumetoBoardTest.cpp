// lumeto board and export when the service's replies lack the store, or the
// configuration names no store: the board's zero state and the reason, exit 1.
#include "platform/json/JsonValue.h"
#include "resources/BalanceRecord.h"
#include "tests/tools/lumeto/DemoSite.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumeto::testing {
namespace {

namespace fs = std::filesystem;

TEST(LumetoBoard, AStoreWithoutItsRecordOrAnUnknownStoreShowsNoFigures) {
    // PELVANO has no record on 14/03/2019; the site names a store of no one.
    const std::vector<demo::MissingRecord> missing{{1, daysFromCivil(2019, 3, 14)}};
    DemoSite site("127.0.0.151", true, "arvela", missing);
    DemoSite unknown("127.0.0.152", true, "Pelvanno");
    struct Case {
        const char* why;
        const DemoSite& site;
        std::vector<std::string> words;
        const char* err; // after "lumeto: "; "" for a good board
    } cases[] = {
        {"the comparison date lacks the store",
         site,
         {"board", "--date", "2019-3-15", "--compare", "2019-3-14", "--store", "pelvano"},
         "Sem dados da loja PELVANO em 14/03/2019"},
        {"the calculation date lacks it",
         site,
         {"board", "--date", "2019-3-14", "--compare", "2019-3-13", "--store", "pelvano"},
         "Sem dados da loja PELVANO em 14/03/2019"},
        {"the one date lacks it",
         site,
         {"board", "--date", "2019-3-14", "--store", "pelvano"},
         "Sem dados da loja PELVANO em 14/03/2019"},
        {"another store of that date is whole",
         site,
         {"board", "--date", "2019-3-14", "--store", "arvela"},
         ""},
        {"an unknown configured store",
         unknown,
         {"board", "--date", "2019-3-15"},
         "Loja 'pelvanno' da configuração não reconhecida: escolha uma loja"},
        {"choosing a store loads as usual",
         unknown,
         {"board", "--date", "2019-3-15", "--store", "pelvano"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const LumetoRun r = c.site.run(c.words);
        const auto board = json::Value::parse(r.out);
        if (!*c.err) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(board.at("Label3").at("text").text(), "0,00");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string("lumeto: ") + c.err + "\n"), std::string::npos) << r.err;
        // The zero state: no figure of another date or another store.
        for (const char* label : {"Label3", "Label21", "Label106", "Label138"})
            EXPECT_EQ(board.at(label).at("text").text(), "0,00") << label;
        EXPECT_EQ(board.at("Label141").at("text").text(), "Calculado em:  ");
    }

    // The export writes no page of zeros.
    const LumetoRun r =
        site.run({"export", "--date", "2019-3-14", "--store", "pelvano", "--format", "pdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lumeto: Sem dados da loja PELVANO em 14/03/2019\n"), std::string::npos)
        << r.err;
    for (const auto& e : fs::directory_iterator(site.dir()))
        EXPECT_EQ(e.path().filename(), "KRV.ini");
}

// A member the store's record lacks, while the others carry it, prints as a
// dash with a notice in the JSON and on standard error, on one date or two;
// the figures are still good (exit 0), and a whole record adds nothing.
TEST(LumetoBoard, AMemberTheStoreDidNotBringIsNamedInTheJsonAndOnStandardError) {
    const auto* field = resources::findBalanceField("estoqueEntradas");
    ASSERT_NE(field, nullptr);
    const int index = static_cast<int>(field - resources::balanceFields().data());
    const DemoSite site("127.0.0.167", true, "arvela", {}, {{0, index}});
    const std::string notice = "A loja ARVELA não trouxe o campo estoqueEntradas";
    const std::vector<std::string> single{"board", "--date", "2019-3-15"};
    const std::vector<std::string> compared{"board", "--date", "2019-3-15", "--compare",
                                            "2019-3-14"};
    for (const auto& words : {single, compared}) {
        SCOPED_TRACE(words.size());
        const LumetoRun r = site.run(words);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "lumeto: " + notice + "\n");
        const auto board = json::Value::parse(r.out);
        EXPECT_EQ(board.at("Label3").at("text").text(), "—");
        EXPECT_NE(board.at("Label21").at("text").text(), "—");
        const auto notices = board.at("notices");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.element(0).text(), notice);
    }
    const LumetoRun whole = site.run({"board", "--date", "2019-3-15", "--store", "pelvano"});
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");
    EXPECT_FALSE(json::Value::parse(whole.out).get("notices"));
}

// A password file others may read stops the opening before any request:
// the board shows no figures (neither zeros nor its design placeholders), and exit 1.
TEST(LumetoBoard, AFailedOpeningShowsTheZeroState) {
    char pattern[] = "/tmp/lumeto-open-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    std::ofstream(dir / "senha") << DemoSite::kPassword << "\n";
    fs::permissions(dir / "senha", fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read);
    std::ofstream(dir / "KRV.ini")
        << "[General]\nURLBase=127.0.0.156\nStoreDefault=arvela\n"
        << "[Lumeto_Win]\nPasswordFile=" << (dir / "senha").string() << "\n";
    const LumetoRun r = runLumeto({"board", "--date", "2019-3-15"},
                                  {{{"KRV_INI", (dir / "KRV.ini").string()}}, dir});
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("chmod 600"), std::string::npos) << r.err;
    const auto board = json::Value::parse(r.out);
    for (const char* label : {"Label3", "Label21", "lf1", "sa1", "Label141"})
        EXPECT_EQ(board.at(label).at("text").text(), "") << label;
}

// The first record (ARVELA's) lacks estoqueEntradas: the other stores still
// show theirs, and ARVELA's own reads as zero.
TEST(LumetoBoard, AMemberTheFirstRecordLacksReachesTheOtherStores) {
    DemoSite whole("127.0.0.154", true);
    DemoSite sparse("127.0.0.155", true, "arvela", {}, {{0, 4}});
    ASSERT_EQ(resources::balanceFields()[4].name, "estoqueEntradas");
    const auto label3 = [](const LumetoRun& r) {
        return json::Value::parse(r.out).at("Label3").at("text").text();
    };
    for (const char* store : {"pelvano", "festamo"}) {
        const LumetoRun expected = whole.run({"board", "--date", "2019-3-15", "--store", store});
        const LumetoRun got = sparse.run({"board", "--date", "2019-3-15", "--store", store});
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_NE(label3(got), "0,00") << store;
        EXPECT_EQ(label3(got), label3(expected)) << store;
    }
    const LumetoRun arvela = sparse.run({"board", "--date", "2019-3-15", "--store", "arvela"});
    EXPECT_EQ(arvela.status, 0) << arvela.err;
    // The store that lacks it shows it as missing, not as a zero.
    EXPECT_EQ(label3(arvela), "—");
}

// Every format proposes the PDF's name, so exports of several stores and
// dates land in files of their own.
TEST(LumetoBoard, EveryExportFormatTakesTheStoreAndDateName) {
    DemoSite site("127.0.0.153", true);
    const std::pair<const char*, const char*> runs[] = {
        {"html", "Balancete - ARVELA - 15-03-2019.html"},
        {"xml", "Balancete - ARVELA - 15-03-2019.xml"},
        {"xlsx", "Balancete - ARVELA - 15-03-2019.xlsx"},
    };
    for (const auto& [format, name] : runs) {
        const LumetoRun r =
            site.run({"export", "--date", "2019-3-15", "--store", "arvela", "--format", format});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(name) + "\n");
        EXPECT_TRUE(fs::exists(site.dir() / name)) << name;
    }
    const LumetoRun other =
        site.run({"export", "--date", "2019-3-14", "--store", "pelvano", "--format", "html"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, "Balancete - PELVANO - 14-03-2019.html\n");
    EXPECT_TRUE(fs::exists(site.dir() / "Balancete - ARVELA - 15-03-2019.html"));
}

// --screenshot writes its picture like every other file: the old one stays
// whole until the new one replaces it in one step, and a name it cannot take
// is refused with the reason and nothing left beside it.
TEST(LumetoBoard, AScreenshotReplacesItsFileInOneStepOrLeavesEverythingAsItWas) {
    DemoSite site("127.0.0.158", true);
    const std::string url = "http://127.0.0.158:8002/velmora/v2/dornave";
    const std::vector<std::string> commands[] = {
        {"board", "--date", "2019-3-15"},
        {"detail", "BalFaturamento", "--store", "arvela", "--from", "2019-3-1", "--to", "2019-3-15",
         "--url", url},
    };
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(site.dir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const fs::path shot = site.dir() / "quadro.png";
    const fs::path folder = site.dir() / "pasta";
    fs::create_directory(folder);
    for (const auto& words : commands) {
        SCOPED_TRACE(words[0]);
        std::ofstream(shot) << "a picture of before";
        std::vector<std::string> run = words;
        run.insert(run.end(), {"--screenshot", shot.string()});
        const LumetoRun good = site.run(run);
        ASSERT_EQ(good.status, 0) << good.err;
        std::ifstream in(shot, std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
        EXPECT_GT(fs::file_size(shot), 10'000u);
        EXPECT_EQ(entries(), (std::vector<std::string>{"KRV.ini", "pasta", "quadro.png"}));

        run.back() = folder.string();
        const LumetoRun refused = site.run(run);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("já existe uma pasta com esse nome"), std::string::npos)
            << refused.err;
        EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
        EXPECT_EQ(entries(), (std::vector<std::string>{"KRV.ini", "pasta", "quadro.png"}));
    }
}

} // namespace
// The bytes the service's log line reports for its one request to a route.
long long loggedBytes(const std::string& log, const std::string& route) {
    const auto at = log.find(route + " 200 ");
    return at == std::string::npos ? -1 : std::atoll(log.c_str() + at + route.size() + 5);
}

TEST(LumetoDetail, ACompressedServiceGivesTheSameRowsSigned) {
    DemoSite plain("127.0.0.215", true);
    DemoSite packed("127.0.0.216", true, "arvela", {}, {}, true);
    auto words = [](const std::string& host) {
        return std::vector<std::string>{"detail",  "BalVendas",
                                        "--store", "arvela",
                                        "--from",  "2019-3-1",
                                        "--to",    "2019-3-15",
                                        "--url",   "http://" + host + ":8002/velmora/v2/dornave"};
    };
    const auto a = plain.run(words("127.0.0.215"));
    const auto b = packed.run(words("127.0.0.216"));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    // Signed as always (a refusal would have failed above) and smaller on the wire.
    const std::string route = "/velmora/v2/dornave/balancete/detalhamento/balvendas/arvela/"
                              "2019-3-1/2019-3-15";
    const std::string plainLog = plain.log();
    const long long plainBytes = loggedBytes(plainLog, route);
    const long long packedBytes = loggedBytes(packed.log(), route);
    ASSERT_GT(plainBytes, 0) << plainLog;
    ASSERT_GT(packedBytes, 0);
    EXPECT_LT(packedBytes * 3, plainBytes);
}

} // namespace lumeto::testing
