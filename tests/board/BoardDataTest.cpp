// The board's controller against a service on loopback: the path the form and
// lumeto board both take, without any widget.
#include "board/BoardData.h"
#include "board/BoardSnapshot.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.Connection.h"

#include <gtest/gtest.h>

#include <string>

namespace lumeto::dashboard {
namespace {

using testing::Reply;
using testing::TestServer;

constexpr const char* kBase = "/velmora/v2/dornave";

// The reply to "balancete/<date>": ARVELA and PELVANO, Entradas set per store.
std::string balanceReply(double arvela, double pelvano, const std::string& hora = "07:15:59") {
    const auto row = [&](int id, const char* cd, double entradas) {
        return "{\"id\":" + std::to_string(id) + ",\"cd\":\"" + cd +
               "\",\"data\":\"15/03/2019\",\"hora\":\"" + hora +
               "\",\"estoqueEntradas\":" + std::to_string(entradas) + "}";
    };
    return R"({"success":true,"status":200,"count":2,"data":{"balancete":[)" +
           row(1, "ARVELA", arvela) + "," + row(2, "PELVANO", pelvano) + "]}}";
}

std::string target(const std::string& date) {
    return std::string(kBase) + "/balancete/" + date;
}

const Reply kRefused =
    Reply::json(R"({"success":false,"status":500,"message":"Banco de dados indisponível"})");

class BoardDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.connection().URL = server.url(kBase);
        data.connection().AuthPassword = "segredo";
        data.connection().SetConnected(true);
        data.setDates(daysFromCivil(2019, 3, 15), daysFromCivil(2019, 3, 14), false);
        data.selectStore("arvela");
    }
    std::string figure(std::string_view label) const { return data.board().find(label)->text; }

    TestServer server;
    BoardData data;
};

TEST_F(BoardDataTest, RefreshStoreChoiceAndFigureClickFollowOneState) {
    // Before any refresh nothing is noticed yet.
    EXPECT_EQ(data.notice(), "");
    server.route(target("2019-3-15"), Reply::json(balanceReply(1234.5, 10)));
    data.dataUpdate();
    EXPECT_EQ(data.failure(), "");
    EXPECT_EQ(data.notice(), "");
    EXPECT_EQ(figure("Label3"), "1.234,50");
    EXPECT_EQ(data.board().stamp(), "Calculado em: 15/03/2019 07:15:59");
    EXPECT_FALSE(data.tips().empty());

    // A click takes the board's figure along with the route.
    const auto click = data.figureClick("Label3");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->kind, "BalEntradas");
    EXPECT_EQ(click->route.route(),
              "balancete/detalhamento/balentradas/arvela/2019-3-01/2019-3-15");
    EXPECT_EQ(click->boardText, "1.234,50");
    EXPECT_FALSE(data.figureClick("Label141")); // the stamp, no link

    // A store choice filters the loaded views: no request, the store's figures.
    const std::size_t sent = server.count();
    EXPECT_TRUE(data.chooseStore(1));
    EXPECT_EQ(server.count(), sent);
    EXPECT_EQ(figure("Label3"), "10,00");
    EXPECT_EQ(data.figureClick("Label3")->route.store, "pelvano");
    EXPECT_FALSE(data.chooseStore(-1));
}

// Until the first refresh ends nothing on the board reads as a balance: the
// store chosen before it shows blanks, not zeros, up to the fill.
TEST_F(BoardDataTest, UntilTheFirstRefreshEndsTheBoardHoldsNoFigures) {
    EXPECT_FALSE(data.hasFigures());
    EXPECT_EQ(data.offReason(), kLoadingReason);
    EXPECT_EQ(figure("Label3"), "");
    EXPECT_EQ(data.board().stamp(), "");
    EXPECT_TRUE(data.tips().empty());
    EXPECT_EQ(data.notice(), "");

    server.route(target("2019-3-15"), Reply::json(balanceReply(1234.5, 10)));
    bool offUntilTheFill = false;
    data.dataUpdate({nullptr, [&] {
                         offUntilTheFill = !data.hasFigures() && figure("Label3").empty() &&
                                           data.offReason() == kLoadingReason;
                     }});
    EXPECT_TRUE(offUntilTheFill);
    EXPECT_TRUE(data.hasFigures());
    EXPECT_EQ(data.offReason(), "");
    EXPECT_EQ(figure("Label3"), "1.234,50");
}

TEST_F(BoardDataTest, TheFirstFailedLoadGivesTheReasonUntilAGoodOne) {
    data.setDates(daysFromCivil(2019, 3, 15), daysFromCivil(2019, 3, 14), true);
    server.route(target("2019-3-15"), Reply::json(balanceReply(1, 2)));
    server.route(target("2019-3-14"), kRefused);
    data.dataUpdate();
    EXPECT_EQ(data.failure(), "Banco de dados indisponível");
    EXPECT_EQ(data.notice(), "Falha ao atualizar os dados: Banco de dados indisponível");
    // A store choice keeps the notice.
    data.chooseStore(1);
    EXPECT_EQ(data.notice(), "Falha ao atualizar os dados: Banco de dados indisponível");

    server.route(target("2019-3-14"), Reply::json(balanceReply(1, 2)));
    data.dataUpdate();
    EXPECT_EQ(data.notice(), "");
}

// A failed refresh never shows or prints as a balance: the last good figures of
// the store stay, marked as old, or the board shows none and says why.
TEST_F(BoardDataTest, AFailedRefreshKeepsTheLastGoodFiguresMarkedOrShowsNone) {
    // Failing before any good load: no figures, not zeros, and the reason.
    server.route(target("2019-3-15"), kRefused);
    data.dataUpdate();
    EXPECT_EQ(figure("Label3"), "");
    EXPECT_EQ(data.board().stamp(), "");
    EXPECT_FALSE(data.hasFigures());
    EXPECT_EQ(data.offReason(),
              "Quadro sem valores. Falha ao atualizar os dados: Banco de dados indisponível");

    server.route(target("2019-3-15"), Reply::json(balanceReply(1234.5, 10)));
    data.dataUpdate();
    EXPECT_TRUE(data.hasFigures());
    EXPECT_EQ(data.offReason(), "");

    // The next day fails: the 15th's figures stay, and the notice says whose they are.
    data.setDates(daysFromCivil(2019, 3, 16), daysFromCivil(2019, 3, 15), false);
    server.route(target("2019-3-16"), kRefused);
    data.dataUpdate();
    EXPECT_TRUE(data.stale());
    EXPECT_TRUE(data.hasFigures());
    EXPECT_EQ(figure("Label3"), "1.234,50");
    EXPECT_EQ(data.notice(),
              "Dados de 15/03/2019 07:15 — falha ao atualizar: Banco de dados indisponível");
    // A print of them carries their own date, not the failed one.
    EXPECT_EQ(data.reportHeader(data.board()).calculationDate, daysFromCivil(2019, 3, 15));

    // Another store has no good figures of its own.
    data.chooseStore(1);
    EXPECT_FALSE(data.hasFigures());
    EXPECT_EQ(figure("Label3"), "");
    EXPECT_EQ(data.notice(), "Falha ao atualizar os dados: Banco de dados indisponível");
    data.chooseStore(0);
    EXPECT_TRUE(data.stale());
    EXPECT_EQ(figure("Label3"), "1.234,50");

    // A good refresh ends it.
    server.route(target("2019-3-16"), Reply::json(balanceReply(99, 10)));
    data.dataUpdate();
    EXPECT_FALSE(data.stale());
    EXPECT_EQ(figure("Label3"), "99,00");
    EXPECT_EQ(data.notice(), "");
}

// A record lacking a member its reply's other records carry shows a dash and
// is named in the notice, on either date of a comparison; a store whose
// record is whole, or whose record is missing, says nothing of it.
TEST_F(BoardDataTest, AMemberTheStoreDidNotBringIsNamedNotShownAsZero) {
    const std::string lacking =
        R"({"success":true,"status":200,"count":2,"data":{"balancete":[)"
        R"({"id":1,"cd":"ARVELA","data":"15/03/2019","hora":"07:15:59"},)"
        R"({"id":2,"cd":"PELVANO","data":"15/03/2019","hora":"07:15:59","estoqueEntradas":10}]}})";
    const std::string notice = "A loja ARVELA não trouxe o campo estoqueEntradas";
    server.route(target("2019-3-15"), Reply::json(lacking));
    data.dataUpdate();
    EXPECT_EQ(data.failure(), "");
    EXPECT_TRUE(data.hasFigures());
    EXPECT_EQ(figure("Label3"), kMissingText);
    EXPECT_EQ(data.missingNotice(), notice);
    EXPECT_EQ(data.notice(), notice);

    data.chooseStore(1);
    EXPECT_EQ(figure("Label3"), "10,00");
    EXPECT_EQ(data.notice(), "");
    EXPECT_EQ(data.missingNotice(), "");
    data.chooseStore(0);
    EXPECT_EQ(data.notice(), notice);

    // Comparing against a whole day: the gap of either date tells.
    data.setDates(daysFromCivil(2019, 3, 16), daysFromCivil(2019, 3, 15), true);
    server.route(target("2019-3-16"), Reply::json(balanceReply(5, 6)));
    data.dataUpdate();
    EXPECT_EQ(figure("Label3"), kMissingText);
    EXPECT_EQ(data.notice(), notice);
    data.setDates(daysFromCivil(2019, 3, 15), daysFromCivil(2019, 3, 16), true);
    data.dataUpdate();
    EXPECT_EQ(figure("Label3"), kMissingText);
    EXPECT_EQ(data.notice(), notice);

    // A failure outranks it, over the kept board that still lacks the member;
    // the whole reply ends it.
    server.route(target("2019-3-15"), kRefused);
    data.dataUpdate();
    EXPECT_TRUE(data.stale());
    EXPECT_EQ(data.notice(),
              "Dados de 15/03/2019 07:15 — falha ao atualizar: Banco de dados indisponível");
    EXPECT_EQ(figure("Label3"), kMissingText);
    EXPECT_EQ(data.missingNotice(), notice);
    server.route(target("2019-3-15"), Reply::json(balanceReply(1, 2)));
    data.dataUpdate();
    EXPECT_EQ(figure("Label3"), "-4,00");
    EXPECT_EQ(data.notice(), "");
}

} // namespace
} // namespace lumeto::dashboard
