// Replies that are not one whole JSON document, or that say hostile things,
// served on loopback. Each row goes through the client, the detail load and
// `lumeto detail` with an earlier export in place: every path must fail with
// a Portuguese reason, keep no row and leave the earlier file byte for byte.

#include "detail/DetailSession.h"
#include "platform/format/FormatSettings.h"
#include "platform/format/ServiceText.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "tests/faults/RawServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/lumeto/LumetoRun.h"
#include "velmora/Velmora.DB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using lumeto::testing::Peer;
using lumeto::testing::RawServer;
using ::testing::HasSubstr;

constexpr const char* kBase = "/velmora/v2/dornave";

const std::string kRow = R"({"id":1,"data":"01/03/2019","pedido":7,"tipoPg":"P","codigo":16,)"
                         R"("nome":"CORRENTE","tipo":"ACESSORIOS","cor":"AMR","fabricante":"C",)"
                         R"("produto40":"NAO","valor":5924.75,"quantidade":2,"total":11849.5})";

std::string turnover(const std::string& rows) {
    return R"({"success":true,"status":200,"count":2,"message":"ok","data":{"balfaturamento":[)" +
           rows + "]}}";
}

const std::string kGood = turnover(kRow + "," + kRow);

// The whole answer, headers and all, ends the connection after it.
RawServer::Script raw(const std::string& bytes) {
    return [bytes](Peer& p) { p.send(bytes); };
}

RawServer::Script answer(const std::string& body, std::string_view extra = {}) {
    return raw(Peer::answer(200, body, "application/json", extra));
}

// A body without a length, cut where the connection closes: nothing below
// JSON can tell that it is not whole.
RawServer::Script closedAfter(const std::string& body) {
    return raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" +
               body);
}

struct Case {
    const char* why;
    RawServer::Script reply;
    const char* reason; // part of what every path says
    // The client alone sees it; a value too large for its field only the load can.
    bool client = true;
};

std::vector<Case> cases() {
    const std::string withEscape =
        turnover(kRow + "," + R"({"id":2,"data":"01/03/2019","nome":"A\ud800B"})");
    std::string huge = R"({"success":false,"status":500,"message":")";
    huge += "\\u001b]0;titulo\\u0007\\u001b[2J\\u202eX";
    huge += std::string(50 * 1024 * 1024, 'a');
    huge += "\"}";
    // Large enough to be checked and read while it arrives, in many pieces.
    std::string rows = kRow;
    for (int r = 1; r < 48000; ++r)
        rows += "," + kRow;
    const std::string large = turnover(rows);
    std::string controlDeepIn = large;
    controlDeepIn.replace(controlDeepIn.find("CORRENTE", large.size() / 2), 1, "\x01");
    return {
        {"cut inside a row, no length announced", closedAfter(kGood.substr(0, kGood.size() / 2)),
         "veio incompleta"},
        {"cut after the rows, before the last brace",
         closedAfter(kGood.substr(0, kGood.size() - 1)), "veio incompleta"},
        {"cut inside the head", closedAfter(kGood.substr(0, 20)), "veio incompleta"},
        {"an HTML page with 200", answer("<!DOCTYPE html><html><p>oi</p></html>"), "não é JSON"},
        {"a valid document and then junk", answer(kGood + "{\"x\":1}"), "depois do fim"},
        {"a lone surrogate escape in a row", answer(withEscape), "texto inválido"},
        {"a number no double holds", answer(turnover(kRow + "," + R"({"id":2,"valor":1e400})")),
         "número fora do alcance"},
        {"a body in a coding never asked for", answer(kGood, "Content-Encoding: br\r\n"),
         "codificada (br)"},
        {"a corrupt gzip stream", answer(kGood, "Content-Encoding: gzip\r\n"),
         "compactada veio corrompida"},
        {"an integer out of its field's range",
         answer(turnover(std::string(kRow).replace(kRow.find("\"id\":1"), 6, "\"id\":3000000000"))),
         "3000000000", false},
        {"a row dated year 0",
         answer(turnover(std::string(kRow).replace(kRow.find("01/03/2019"), 10, "01/03/0000"))),
         "01/03/0000", false},
        {"a 50 MB refusal with escape sequences", answer(huge), "aaaa"},
        {"a large reply cut inside its last row", closedAfter(large.substr(0, large.size() - 40)),
         "veio incompleta"},
        {"a large reply with a raw control deep in a row", answer(controlDeepIn), "texto inválido"},
    };
}

class HostileReplies : public ::testing::Test {
protected:
    void SetUp() override {
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
    }
};

// No control character and no more than a line of text.
void expectInert(const std::string& text) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\a'), std::string::npos);
    EXPECT_EQ(text.find("\u202e"), std::string::npos);
    EXPECT_LT(text.size(), 2000u);
}

TEST_F(HostileReplies, EveryPathFailsWithTheReasonAndKeepsTheEarlierFile) {
    const auto& kind = *lumeto::resources::findDetailKind("BalFaturamento");
    lumeto::testing::TempDir dir;
    const std::string csv = (dir.path() / "detalhe.csv").string();
    const std::string earlier = "o arquivo bom de ontem\r\n";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.why);
        RawServer server(c.reply);
        const std::string url = server.url(kBase);

        // The client's reading of the whole reply.
        velmora::TDB db(url, "admin", "segredo", "Velmora");
        const auto started = std::chrono::steady_clock::now();
        (void)db.Get("balancete/detalhamento/balfaturamento/arvela/2019-3-1/2019-3-15", true);
        if (c.client) {
            EXPECT_FALSE(db.LastOutcome().Delivered());
            const std::string dom = db.LastOutcome().Reason(url);
            EXPECT_THAT(dom, HasSubstr(c.reason));
            expectInert(dom);
        }

        // The detail load, reading in place.
        lumeto::detail::DetailSession session;
        const velmora::TOutcome outcome =
            session.load(db, "BalFaturamento", "arvela", "2019-3-1", "2019-3-15");
        EXPECT_FALSE(outcome.Delivered());
        const std::string why = outcome.Reason(url);
        EXPECT_THAT(why, HasSubstr(c.reason));
        expectInert(why);
        EXPECT_EQ(session.table(), nullptr);
        EXPECT_EQ(session.kindTable(kind).recordCount(), 0);
        // Reading a huge text costs no more than reading any other body.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

        // The tool: exit 1, the reason on standard error, the earlier file untouched.
        { std::ofstream(csv, std::ios::binary) << earlier; }
        const auto run = lumeto::testing::runLumeto({"detail", "BalFaturamento", "--url", url,
                                                     "--store", "arvela", "--from", "2019-3-1",
                                                     "--to", "2019-3-15", "--csv", csv},
                                                    {{{"VELMORA_PASSWORD", "segredo"}}, {}});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.reason));
        expectInert(run.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lumeto::testing::slurp(csv), earlier);
    }
}

TEST_F(HostileReplies, TheWholeReplyStillLoadsARepeatedMemberWithItsLastValue) {
    const std::string repeated =
        std::string(kRow).replace(kRow.find("\"id\":1"), 6, "\"id\":1,\"id\":5");
    RawServer server(answer(turnover(kRow + "," + repeated)));
    velmora::TDB db(server.url(kBase), "admin", "segredo", "Velmora");
    lumeto::detail::DetailSession session;
    const velmora::TOutcome outcome =
        session.load(db, "BalFaturamento", "arvela", "2019-3-1", "2019-3-15");
    EXPECT_TRUE(outcome.Delivered()) << outcome.Reason(db.URLBase);
    ASSERT_NE(session.table(), nullptr);
    EXPECT_EQ(session.table()->recordCount(), 2);
    EXPECT_EQ(session.table()->asStringAt(1, 0), "5");
}

// Values put into a route stay one segment each: none changes the path or
// adds a query or a fragment.
TEST_F(HostileReplies, RouteValuesStaySegments) {
    RawServer server(answer(kGood));
    velmora::TDB db(server.url(kBase), "admin", "segredo", "Velmora");
    lumeto::detail::DetailSession session;
    (void)session.load(db, "BalFaturamento", "../../x?y=1#z", "2019-3-1/..", "%2F");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_THAT(server.requests().front(),
                HasSubstr("GET /velmora/v2/dornave/balancete/detalhamento/balfaturamento/"
                          "..%2F..%2Fx%3Fy%3D1%23z/2019-3-1%2F../%252F HTTP/1.1"));
    EXPECT_EQ(
        lumeto::resources::detailRoute("BalFaturamento", "pv-corina", "2019-3-1", "2019-3-15"),
        "balancete/detalhamento/balfaturamento/pv-corina/2019-3-1/2019-3-15");
    EXPECT_EQ(lumeto::resources::detailRoute("k", "..", ".", ""),
              "balancete/detalhamento/k/%2E%2E/%2E/");
}

TEST(ServiceText, ControlsGoAndLongTextsEndInAnEllipsis) {
    using lumeto::text::inertText;
    const struct {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"Data inválida", 200, "Data inválida"},
        {"a\x1b[31mvermelho\x1b[0m b", 200, "avermelho b"},
        {"\x1b]0;titulo\a depois", 200, " depois"},
        {"linha 1\r\nlinha 2\tfim", 200, "linha 1 linha 2 fim"},
        {"\xc2\x9b"
         "2Jx\xe2\x80\xae"
         "y\xe2\x81\xa6z",
         200, "xyz"},
        {"bad \xff byte", 200, "bad \xef\xbf\xbd byte"},
        {"abcdef", 3, "abc\u2026"},
        {"abc", 3, "abc"},
        {"ção é", 2, "çã\u2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inertText(c.in, c.max), c.out) << c.in;
    // A cell keeps its whole text, copied only when something must go.
    EXPECT_TRUE(lumeto::text::isInert("José \xef\xbf\xbd Conceição"));
    EXPECT_FALSE(lumeto::text::isInert("a\x1b[2J"));
    EXPECT_FALSE(lumeto::text::isInert("a\xff"));
    EXPECT_EQ(lumeto::text::inertCell(std::string(5000, 'x') + "\xe2\x80\xae"),
              std::string(5000, 'x'));
}

} // namespace
