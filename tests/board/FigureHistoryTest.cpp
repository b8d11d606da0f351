// A figure over time: the dates a range gives, gaps with their reasons, the
// chain's sum, a cancel that keeps what came, and the loads a few at a time,
// against a service on loopback through the board's balance path.
#include "board/FigureHistory.h"
#include "board/BoardData.h"
#include "site/Stores.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.Connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lumeto::dashboard {
namespace {

using testing::RecordedRequest;
using testing::Reply;
using testing::TestServer;

// The server's handler builds replies whose values encode day and store, fetch() runs a range of
// March 2019 through the board's loaders, and the tests check where each value or gap landed. A
// number on the wrong date or store therefore shows at once: 401 can only be day 4, store 1.
// Recorded requests are turned back into days by dayOf(), which lets the tests count balance loads
// apart from connection tests. The HistoryFigureTest cases need no server and check names, ranges
// and texts alone.
constexpr const char* kBase = "/velmora/v2/dornave";

// Every store's record of a date, "faturamentoLoja" being day * 100 + store,
// but for the store left out and the store whose member is left out.
std::string balanceReply(int day, int withoutStore = -1, int withoutMember = -1) {
    // The reply's own date stays 01/03/2019 for every day asked, so only the value tells the days
    // apart.
    std::string rows;
    const auto stores = site::stores();
    for (std::size_t i = 0; i < stores.size(); ++i) {
        if (int(i) == withoutStore)
            continue;
        // The comma depends on what was written so far and not on the index, so leaving out store
        // 0 gives no leading comma.
        rows += (rows.empty() ? "" : ",");
        rows += "{\"id\":" + std::to_string(i + 1) + ",\"cd\":\"" +
                std::string(stores[i].filterCode) +
                "\",\"data\":\"01/03/2019\",\"hora\":\"07:15:00\",\"perFaturamentoBike\":12.5";
        // Only this member is dropped; the record itself stays, which is a different gap from a
        // store without a record.
        if (int(i) != withoutMember)
            rows += ",\"faturamentoLoja\":" + std::to_string(day * 100 + int(i));
        rows += "}";
    }
    return R"({"success":true,"status":200,"count":10,"data":{"balancete":[)" + rows + "]}}";
}

// "2019-3-7" of a request's target; 0 for any other.
int dayOf(const RecordedRequest& r) {
    // A connection test asks for kBase plus "/", does not match this prefix and so gives 0.
    const std::string prefix = std::string(kBase) + "/balancete/2019-3-";
    return r.target.rfind(prefix, 0) == 0 ? std::stoi(r.target.substr(prefix.size())) : 0;
}

const Reply kConnected = Reply::json(R"({"success":true,"status":200,"message":"ok"})");

class FigureHistoryTest : public ::testing::Test {
protected:
    // The connection test needs its own route, since loaders make it besides the balance requests.
    void SetUp() override {
        data.connection().URL = server.url(kBase);
        data.connection().AuthPassword = "segredo";
        server.route(std::string(kBase) + "/", kConnected);
    }
    FigureHistory fetch(std::string_view figure, int firstDay, int lastDay,
                        const HistoryOptions& options = {}) {
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void.
        // Callers have to pass a known figure name, as f is dereferenced next.
        const auto f = historyFigure(figure);
        EXPECT_TRUE(f);
        return fetchHistory(*f, daysFromCivil(2019, 3, firstDay), daysFromCivil(2019, 3, lastDay),
                            boardLoaders(data, *f), options);
    }

    // Declared before data, so the server outlives the board object that points to it.
    TestServer server;
    BoardData data;
};

TEST(HistoryFigureTest, LabelsAndFieldsGiveTheBoardsCaptionAndWhetherTheChainSums) {
    struct Case {
        const char* name;
        const char* field; // empty: no figure
        const char* caption;
        bool summed;
        const char* why;
    } cases[] = {
        {"Label106", "faturamentoLoja", "Faturamento › Total Loja", true, "a total sums"},
        {"faturamentoloja", "faturamentoLoja", "Faturamento › Total Loja", true,
         "a field, case ignored, captioned by the row showing it"},
        {"lf1", "perFaturamentoBike", "Faturamento › Bicicleta (%)", false,
         "a percentage does not sum"},
        {"Label141", nullptr, nullptr, false, "the stamp shows no value"},
        {"cd", nullptr, nullptr, false, "the record's keys are no figure"},
        {"hora", nullptr, nullptr, false, "nor its stamp"},
        {"semCampo", nullptr, nullptr, false, "an unknown name"},
    };
    for (const Case& c : cases) {
        const auto f = historyFigure(c.name);
        // A null field marks a name that must be refused; there is no caption or sum to compare
        // then.
        if (!c.field) {
            EXPECT_FALSE(f) << c.name << ": " << c.why;
            continue;
        }
        ASSERT_TRUE(f) << c.why;
        EXPECT_EQ(f->field, c.field) << c.why;
        EXPECT_EQ(f->caption, c.caption) << c.why;
        EXPECT_EQ(f->summed, c.summed) << c.why;
    }
}

TEST(HistoryFigureTest, ARangeRunsForwardAndIsBounded) {
    const DateDays d = daysFromCivil(2019, 3, 15);
    EXPECT_EQ(historyRangeProblem(d, d), "");
    EXPECT_EQ(historyRangeProblem(d, d - 1),
              "A data inicial 15/03/2019 é posterior à final 14/03/2019");
    // Both ends count as days: d to d + 3659 is 3660 days and allowed, one more gives the 3661 of
    // the message below.
    EXPECT_EQ(historyRangeProblem(d, d + kHistoryMaxDays - 1), "");
    EXPECT_EQ(historyRangeProblem(d, d + kHistoryMaxDays),
              "Período longo demais: 3661 dias (no máximo 3660)");
    EXPECT_EQ(historyProgressText(12, 90), "12 de 90 dias");
}

TEST_F(FigureHistoryTest, EveryDateOnceWithGapsThatSayWhyAndAChainOnlyOfWholeDays) {
    // One kind of gap per day: day 2 fails whole, day 3 lacks a store's record, day 4 lacks only
    // the member in a record. Day 1 is complete.
    server.handle([](const RecordedRequest& r) {
        switch (dayOf(r)) {
        case 2:
            return Reply::json(R"({"success":false,"status":500,"message":"Banco fora do ar"})");
        case 3:
            return Reply::json(balanceReply(3, 1)); // PELVANO's record left out
        case 4:
            return Reply::json(balanceReply(4, -1, 0)); // ARVELA without the member
        default:
            return Reply::json(balanceReply(dayOf(r)));
        }
    });
    const FigureHistory h = fetch("Label106", 1, 4);
    ASSERT_EQ(h.dates.size(), 4U);
    EXPECT_EQ(h.dates.front(), daysFromCivil(2019, 3, 1));
    EXPECT_FALSE(h.cancelled);
    EXPECT_EQ(h.done, 4U);

    EXPECT_EQ(h.stores[0][0], 100.0);
    EXPECT_EQ(h.stores[9][0], 109.0);
    // The ten stores give 100 to 109, so the sum is 1000 + 45 = 1045.
    EXPECT_EQ(h.chain[0], 100.0 * 10 + 45);
    // Missing days are gaps, never zeros, and each says why.
    EXPECT_FALSE(h.stores[0][1]);
    // The indexes run the other way round here: stores[store][date], but gap(date, store).
    ASSERT_TRUE(h.gap(1, 0));
    EXPECT_NE(h.gap(1, 0)->reason.find("Banco fora do ar"), std::string::npos);
    // A day that failed whole is marked for every store at once, and asking for store 0 finds that
    // entry.
    EXPECT_EQ(h.gap(1, 0)->store, HistoryGap::kEveryStore);
    EXPECT_FALSE(h.stores[1][2]);
    // PELVANO's missing record leaves the other stores' values of the day in place.
    EXPECT_EQ(h.stores[0][2], 300.0);
    ASSERT_TRUE(h.gap(2, 1));
    EXPECT_EQ(h.gap(2, 1)->reason, "Sem dados da loja PELVANO em 03/03/2019");
    EXPECT_FALSE(h.chain[2]) << "a chain without a store would read as a fall";
    EXPECT_EQ(h.gap(2, HistoryGap::kChain)->reason, "Rede incompleta: falta PELVANO");
    EXPECT_FALSE(h.stores[0][3]);
    EXPECT_EQ(h.gap(3, 0)->reason, "A loja ARVELA não trouxe o campo faturamentoLoja");
    // Day 4, store 1: 4 * 100 + 1. ARVELA's missing member does not touch its neighbour.
    EXPECT_EQ(h.stores[1][3], 401.0);

    // Each date asked once, besides one connection test per loader.
    std::size_t balances = 0;
    for (const RecordedRequest& r : server.requests())
        balances += dayOf(r) > 0 ? 1 : 0;
    EXPECT_EQ(balances, 4U);

    // Limited to store 1, the JSON leaves out ARVELA's own gap on 04/03 but keeps the chain's,
    // which names ARVELA. The failed day appears once, with a null store, and gets no second entry
    // for the chain.
    EXPECT_EQ(historyJson(h, 1),
              R"({"figure":"Label106","caption":"Faturamento › Total Loja",)"
              R"("dates":["01/03/2019","02/03/2019","03/03/2019","04/03/2019"],)"
              R"("stores":{"PELVANO":[101.0,null,null,401.0]},"rede":[1045.0,null,null,null],)"
              R"("missing":[{"date":"02/03/2019","store":null,"reason":")" +
                  h.gap(1, 0)->reason +
                  R"("},{"date":"03/03/2019","store":"PELVANO","reason":"Sem dados da loja )"
                  R"(PELVANO em 03/03/2019"},{"date":"03/03/2019","store":"Rede","reason":)"
                  R"("Rede incompleta: falta PELVANO"},{"date":"04/03/2019","store":"Rede",)"
                  R"("reason":"Rede incompleta: falta ARVELA"}]})");
}

TEST_F(FigureHistoryTest, AFigureThatDoesNotSumHasNoChain) {
    server.handle([](const RecordedRequest& r) { return Reply::json(balanceReply(dayOf(r))); });
    const FigureHistory h = fetch("lf1", 1, 2);
    // Empty as a whole, not a row of gaps, and the JSON says null instead of a list.
    EXPECT_TRUE(h.chain.empty());
    EXPECT_EQ(h.stores[0][0], 12.5);
    EXPECT_NE(historyJson(h).find(R"("rede":null)"), std::string::npos);
}

TEST_F(FigureHistoryTest, LoadsAFewAtATimeAndACancelKeepsWhatCame) {
    // Atomic because several requests are in the handler at the same time.
    std::atomic<int> inFlight = 0;
    std::atomic<int> peak = 0;
    server.handle([&](const RecordedRequest& r) {
        const int now = ++inFlight;
        // Raises peak to now without losing a higher value from another thread: a failed exchange
        // reloads seen, and the loop ends once seen is no longer below now.
        for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);)
            ;
        // Holds each request long enough for others to overlap it; with instant replies the peak
        // might never reach 3.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        --inFlight;
        return dayOf(r) > 0 ? Reply::json(balanceReply(dayOf(r))) : kConnected;
    });
    HistoryOptions options;
    options.concurrency = 3;
    std::size_t lastDone = 0;
    options.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 20U);
        EXPECT_GE(done, lastDone) << "progress never runs back";
        lastDone = done;
        // Returning false asks for the cancel, here from the seventh finished date on. Loads
        // already under way may still come in, so done is checked as 7 or more but below 20.
        return done < 7;
    };
    const FigureHistory h = fetch("Label106", 1, 20, options);
    EXPECT_EQ(peak, 3) << "never more requests at once than asked, and that many";

    EXPECT_TRUE(h.cancelled);
    EXPECT_GE(h.done, 7U);
    EXPECT_LT(h.done, 20U);
    std::size_t kept = 0;
    // Each date has either its value or the cancel as its reason, and the number of values must
    // agree with done.
    for (std::size_t i = 0; i < h.dates.size(); ++i) {
        if (h.stores[0][i]) {
            ++kept;
            EXPECT_EQ(*h.stores[0][i], (int(i) + 1) * 100.0) << "a value lands on its own date";
        } else {
            EXPECT_EQ(h.gap(i, 0)->reason, "Não buscado: busca cancelada");
        }
    }
    EXPECT_EQ(kept, h.done);
}

TEST_F(FigureHistoryTest, KeptOldDatesAreReadWithoutARequestAndGiveTheSameFigures) {
    const testing::TempDir dir("kept");
    // Set after the fixture built its board object, so the test relies on the setting being read
    // no earlier than the fetch.
    const testing::ScopedEnv store("LUMETO_RECORD_STORE", dir.path().string());
    server.handle([](const RecordedRequest& r) {
        // PELVANO is left out on purpose: the second run has to give the same gap from the store,
        // not only the same values. The clock is not fixed here, as March 2019 is long past the
        // recent days.
        return dayOf(r) > 0 ? Reply::json(balanceReply(dayOf(r), 1)) : kConnected;
    });
    // Counts since the server started, so 8 after the second fetch means that it sent none.
    const auto balances = [&] {
        std::size_t n = 0;
        for (const RecordedRequest& r : server.requests())
            n += dayOf(r) > 0 ? 1 : 0;
        return n;
    };
    const FigureHistory cold = fetch("Label106", 1, 8);
    EXPECT_EQ(balances(), 8U);
    const FigureHistory warm = fetch("Label106", 1, 8);
    EXPECT_EQ(balances(), 8U) << "old dates kept are not asked again";
    EXPECT_EQ(warm.stores, cold.stores);
    EXPECT_EQ(warm.chain, cold.chain);
    ASSERT_TRUE(warm.gap(0, 1));
    EXPECT_EQ(warm.gap(0, 1)->reason, "Sem dados da loja PELVANO em 01/03/2019");
}

} // namespace
} // namespace lumeto::dashboard
