// The board's loads through the local record store: old dates without a
// request, the stored reply while the service is out of reach, and a store
// that fails never failing the board.
#include "board/BoardData.h"
#include "board/BoardSnapshot.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.View.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace lumeto::dashboard {
namespace {

using testing::Reply;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestServer;

// Each test puts canned replies on a TestServer, opens a BoardData through board(), runs
// dataUpdate() and reads the result from notice(), failure(), offline() and the shown figure. A
// test's boards share only the record folder named by LUMETO_RECORD_STORE, the server and the
// fixed clock, so a later board finds what an earlier one stored. Counting requests with sentTo()
// tells a load from the store apart from one over the network.
constexpr const char* kBase = "/velmora/v2/dornave";

std::string balanceReply(double arvela) {
    // std::to_string writes a double with six decimals, so 1234.5 travels as 1234.500000 and the
    // board has to format it as "1.234,50" itself.
    const auto row = [](int id, const char* cd, double entradas) {
        return "{\"id\":" + std::to_string(id) + ",\"cd\":\"" + cd +
               "\",\"data\":\"15/03/2019\",\"hora\":\"07:15:59\",\"estoqueEntradas\":" +
               std::to_string(entradas) + "}";
    };
    // PELVANO's 7 differs from the ARVELA figures the tests use, so a figure read from the wrong
    // store would show.
    return R"({"success":true,"status":200,"count":2,"data":{"balancete":[)" +
           row(1, "ARVELA", arvela) + "," + row(2, "PELVANO", 7) + "]}}";
}

// The date in the path carries no leading zeros, as in "2019-3-15", unlike the "15/03/2019" inside
// the reply.
std::string target(const std::string& date) {
    return std::string(kBase) + "/balancete/" + date;
}

// Compares the whole target, so requests for other paths or dates do not count.
std::size_t sentTo(const TestServer& server, const std::string& date) {
    std::size_t n = 0;
    for (const auto& r : server.requests())
        n += r.target == target(date);
    return n;
}

// Today is 01/05/2019: 15/03/2019 is old, 20/04/2019 recent.
class BoardStoreTest : public ::testing::Test {
protected:
    // Recent means at most 34 days back: from this day 15/03/2019 is 47 days away and 20/04/2019
    // is 11. The hour matters too, since the stored record's fetch time is compared as text.
    void SetUp() override { Clock::fix(DateParts{2019, 5, 1, 10, 30, 0, 0}); }
    // The fixed time is set through a static call and would stay in force for later tests if it
    // were not released here.
    void TearDown() override { Clock::fix(std::nullopt); }

    // A board opened on date against the service (none: the service is gone).
    std::unique_ptr<BoardData> board(DateDays date) {
        // A new object each time, so nothing held in memory by an earlier board can pass for a
        // stored record.
        auto data = std::make_unique<BoardData>();
        data->connection().URL = url;
        data->connection().AuthPassword = "segredo";
        data->setDates(date, date - 1, false);
        data->selectStore("arvela");
        return data;
    }
    std::string figure(const BoardData& data) const { return data.board().find("Label3")->text; }

    TempDir cache{"board-store"};
    // Members are built in this order: the setting needs the folder's path, and url below needs
    // the server.
    ScopedEnv storeSetting{"LUMETO_RECORD_STORE", (cache / "lumeto").string()};
    std::unique_ptr<TestServer> server = std::make_unique<TestServer>();
    // A copy of the address, which board() can still use after a test has destroyed the server.
    std::string url = server->url(kBase);
    const DateDays old = daysFromCivil(2019, 3, 15);
    const DateDays recent = daysFromCivil(2019, 4, 20);
};

TEST_F(BoardStoreTest, AnOldDateStoredNeedsNoRequestARecentOneIsFetchedAgain) {
    server->route(target("2019-3-15"), Reply::json(balanceReply(1234.5)));
    server->route(target("2019-4-20"), Reply::json(balanceReply(20)));
    // The first round fills the store, the second shows who uses it: the old date stays at one
    // request while the recent one reaches two.
    for (int round = 0; round < 2; ++round) {
        for (const DateDays date : {old, recent}) {
            auto data = board(date);
            data->dataUpdate();
            EXPECT_EQ(data->notice(), "");
            EXPECT_TRUE(data->offline() == std::nullopt);
        }
    }
    EXPECT_EQ(sentTo(*server, "2019-3-15"), 1U);
    EXPECT_EQ(sentTo(*server, "2019-4-20"), 2U);

    // What the store gives is the reply as it came, member for member.
    auto data = board(old);
    Served served;
    // Calling getData directly gives access to Served, which names the source of the record and
    // its two stamps.
    const velmora::TOutcome outcome = data->getData(old, data->calculationView(), nullptr, &served);
    EXPECT_TRUE(outcome.Delivered());
    EXPECT_EQ(served.from, Served::From::Store);
    // Cut to the minute, not rounded: 07:15:59 becomes 07:15, while the board's own stamp below
    // keeps the seconds.
    EXPECT_EQ(served.calculated, "15/03/2019 07:15");
    EXPECT_EQ(served.fetched, "01/05/2019 10:30");
    // The board shows figures once a refresh ends; this one reads the store too.
    data->dataUpdate();
    EXPECT_EQ(figure(*data), "1.234,50");
    EXPECT_EQ(data->board().stamp(), "Calculado em: 15/03/2019 07:15:59");
    EXPECT_EQ(data->calculationView().recordCount(), 1); // filtered to ARVELA
    // Still one request after the direct read and the refresh, so both came from the store.
    EXPECT_EQ(sentTo(*server, "2019-3-15"), 1U);
}

TEST_F(BoardStoreTest, WithTheServiceGoneTheStoredRecordIsShownMarked) {
    server->route(target("2019-4-20"), Reply::json(balanceReply(20)));
    board(recent)->dataUpdate();
    // Must come after the first load, which needs the service to fill the store.
    server.reset(); // nothing listens there any more

    auto data = board(recent);
    data->dataUpdate();
    EXPECT_EQ(data->failure(), "");
    EXPECT_TRUE(data->hasFigures());
    EXPECT_EQ(figure(*data), "20,00");
    EXPECT_EQ(data->notice(), "Dados guardados em 01/05/2019 10:30 — serviço indisponível");
    ASSERT_TRUE(data->offline());
    EXPECT_NE(data->offline()->reason.find("conexão recusada"), std::string::npos);
    EXPECT_EQ(data->reportHeader(data->board()).storedNote,
              "Dados guardados em 01/05/2019 10:30 — serviço indisponível");

    // A date never stored behaves as without the store.
    auto unknown = board(recent - 1);
    unknown->dataUpdate();
    EXPECT_FALSE(unknown->hasFigures());
    // rfind with position 0 tests for a prefix; the rest of the message may vary and is printed on
    // failure.
    EXPECT_EQ(unknown->notice().rfind("Falha ao atualizar os dados: Não foi possível conectar", 0),
              0U)
        << unknown->notice();
    EXPECT_TRUE(unknown->offline() == std::nullopt);
    EXPECT_EQ(unknown->reportHeader(unknown->board()).storedNote, "");
}

TEST_F(BoardStoreTest, AReplyTooLargeToKeepLeavesTheStoredOneAsItWas) {
    server->route(target("2019-4-20"), Reply::json(balanceReply(20)));
    board(recent)->dataUpdate();
    // Valid, but larger than the client keeps of a reply: the board shows it,
    // the store cannot re-read it and keeps the date's record it had.
    std::string large = balanceReply(30);
    // Spaces after the opening brace are legal JSON, so the reply still parses. The padding alone
    // is as long as the limit, so the whole reply exceeds it.
    large.insert(1, std::string(velmora::TDB::kLastMessageLimit, ' '));
    server->route(target("2019-4-20"), Reply::json(large));
    auto fresh = board(recent);
    fresh->dataUpdate();
    EXPECT_EQ(figure(*fresh), "30,00");
    server.reset();
    auto data = board(recent);
    data->dataUpdate();
    // 20,00 rather than 30,00: the earlier record was neither replaced nor dropped by the large
    // reply.
    EXPECT_EQ(figure(*data), "20,00");
    EXPECT_TRUE(data->offline());
}

TEST_F(BoardStoreTest, AServiceThatAnswersBadlyIsNoServiceOutOfReach) {
    server->route(target("2019-4-20"), Reply::json(balanceReply(20)));
    board(recent)->dataUpdate();
    // The refused login carries 401 both as HTTP status and in the body. The last case reports its
    // error in the body alone, so the body has to be read too.
    struct Case {
        const char* why;
        Reply reply;
        const char* reason; // part of the failure
    } cases[] = {
        {"a refused login",
         Reply::json(R"({"success":false,"status":401,"message":"Senha inválida"})", 401),
         "Senha inválida"},
        {"a reply cut short", Reply::json(R"({"success":true,"data":{"balancete":[{"id":1)"),
         "incompleta"},
        {"the service refuses",
         Reply::json(R"({"success":false,"status":500,"message":"Banco indisponível"})"),
         "Banco indisponível"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server->route(target("2019-4-20"), c.reply);
        auto data = board(recent);
        data->dataUpdate();
        EXPECT_NE(data->failure().find(c.reason), std::string::npos) << data->failure();
        // A record with 20 is in the store since the first load, yet it must not cover up an
        // answer the service did give.
        EXPECT_FALSE(data->hasFigures());
        EXPECT_TRUE(data->offline() == std::nullopt);
    }
}

TEST_F(BoardStoreTest, AStoreThatFailsLeavesTheBoardAsItWasWithANotice) {
    server->route(target("2019-4-20"), Reply::json(balanceReply(20)));
    struct Case {
        const char* why;
        std::string setting;
        const char* notice;
    } cases[] = {
        {"its folder cannot be made", (cache / "arquivo" / "lumeto").string(),
         "Registros locais desativados: não foi possível criar a pasta "},
        {"its file is damaged", (cache / "danificado").string(),
         "A base de registros locais estava danificada: foi guardada como "},
    };
    // A plain file where a parent folder is needed makes creating "arquivo/lumeto" fail whatever
    // the user's rights, so the case also holds for root.
    std::ofstream(cache / "arquivo") << "não é pasta";
    std::filesystem::create_directories(cache / "danificado");
    // The name has to match the store's own file name, or the store would just create a new
    // database beside it.
    std::ofstream(cache / "danificado" / "registros.sqlite") << "lixo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Overrides the fixture's setting for this case and is in place before the board is built.
        const ScopedEnv setting("LUMETO_RECORD_STORE", c.setting);
        auto data = board(recent);
        data->dataUpdate();
        EXPECT_EQ(data->failure(), "");
        EXPECT_EQ(figure(*data), "20,00");
        EXPECT_EQ(data->notice().rfind(c.notice, 0), 0U) << data->notice();
        // The store's trouble is told in notice() alone; boardNotice() stays empty.
        EXPECT_EQ(data->boardNotice(), "");
    }
}

} // namespace
} // namespace lumeto::dashboard
