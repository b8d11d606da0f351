// lumeto board through the local record store, against velmora-demo: what the
// service's request log shows of old and recent dates, and the board the tool
// prints once the service is stopped.
#include "board/RecordStore.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonValue.h"
#include "tests/tools/lumeto/DemoSite.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <tuple>

namespace lumeto::testing {
namespace {

// The date n days before today, as the tool takes it ("2019-3-15").
std::string daysAgo(int n) {
    const DateParts now = Clock::now();
    const DateParts d = civilFromDays(daysFromCivil(now.year, now.month, now.day) - n);
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

std::size_t countOf(const std::string& log, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
        ++n;
    return n;
}

TEST(LumetoStoredBoard, OldDatesAreNotAskedAgainAndStoredOnesStandInForAStoppedService) {
    TempDir cache("tool-store");
    const std::map<std::string, std::string> store{
        {"LUMETO_RECORD_STORE", (cache / "lumeto").string()}};
    DemoSite site("127.0.0.156", true);
    const std::string old = "2019-3-15";
    const std::string recent = daysAgo(dashboard::RecordStore::kRecentDays - 1);
    std::string recentBoard;
    for (int round = 0; round < 2; ++round)
        for (const std::string& date : {old, recent}) {
            const LumetoRun r = site.run({"board", "--date", date}, store);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_FALSE(json::Value::parse(r.out).get("stale")) << date;
            if (date == recent)
                recentBoard = r.out;
        }
    const std::string log = site.log(); // stops the service
    EXPECT_EQ(countOf(log, "/balancete/" + old + " "), 1U) << log;
    EXPECT_EQ(countOf(log, "/balancete/" + recent + " "), 2U) << log;

    // The service is down: the stored board, marked, for a date that was kept.
    const LumetoRun down = site.run({"board", "--date", recent}, store);
    EXPECT_EQ(down.status, 0) << down.err;
    const json::Value board = json::Value::parse(down.out);
    const json::Value before = json::Value::parse(recentBoard);
    EXPECT_EQ(board.at("Label3").at("text").text(), before.at("Label3").at("text").text());
    EXPECT_EQ(board.at("Label141").at("text").text(), before.at("Label141").at("text").text());
    const json::Value stale = board.at("stale");
    EXPECT_TRUE(
        std::regex_match(stale.at("stored").text(), std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d)")));
    EXPECT_EQ("Calculado em: " + stale.at("calculated").text(),
              board.at("Label141").at("text").text().substr(0, 30));
    EXPECT_NE(stale.at("reason").text().find("conexão recusada"), std::string::npos);
    const std::string notice = board.at("notices").element(0).text();
    EXPECT_EQ(notice,
              "Dados guardados em " + stale.at("stored").text() + " — serviço indisponível");
    EXPECT_NE(down.err.find(notice), std::string::npos);

    // A date never kept fails as it always did, and so does the store turned off.
    for (const auto& [why, date, vars] :
         {std::tuple{"not stored", daysAgo(3), store},
          std::tuple{"store off", recent, std::map<std::string, std::string>{}}}) {
        SCOPED_TRACE(why);
        const LumetoRun r = site.run({"board", "--date", date}, vars);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(json::Value::parse(r.out).get("stale"));
        EXPECT_NE(r.err.find("Falha ao atualizar os dados"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace lumeto::testing
