// Detail rows read while the reply arrives: the same table as a reading of
// the whole reply, and a reply that breaks or refuses ends as it did before.

#include "detail/DetailSession.h"
#include "platform/json/JsonStream.h"
#include "platform/memtable/MemTable.h"
#include "resources/DetailKinds.h"
#include "tests/faults/RawServer.h"
#include "tools/velmora-demo/DemoData.h"
#include "tools/velmora-demo/DetailReply.h"
#include "velmora/Velmora.DB.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using lumeto::testing::Peer;
using lumeto::testing::RawServer;
using namespace std::chrono_literals;

constexpr const char* kBase = "/velmora/v2/dornave";

std::string cellsOf(lumeto::memtable::MemTable& t) {
    std::string out;
    for (int r = 0; r < t.recordCount(); ++r) {
        for (int f = 0; f < t.fieldCount(); ++f)
            out += (t.isNull(r, f) ? std::string("<null>") : t.asStringAt(r, f)) + "|";
        out += "\n";
    }
    return out;
}

std::string turnoverReply(std::int64_t rows) {
    lumeto::demo::DemoSettings settings;
    settings.rowsPerReply = rows;
    const lumeto::demo::DemoData data(settings);
    lumeto::demo::DetailReply reply(data, *lumeto::resources::findDetailKind("BalFaturamento"), 2,
                                    lumeto::daysFromCivil(2019, 3, 1),
                                    lumeto::daysFromCivil(2019, 3, 31));
    lumeto::demo::StringSink sink;
    reply.writeAll(sink);
    return sink.text();
}

// Sends the answer in parts with pauses, so the client gets it bit by bit;
// cut: only that many bytes of it, then the connection ends.
RawServer::Script inParts(const std::string& answer, std::size_t cut = std::string::npos) {
    return [answer, cut](Peer& p) {
        const std::string sent = answer.substr(0, cut);
        const std::size_t part = sent.size() / 8 + 1;
        for (std::size_t at = 0; at < sent.size(); at += part) {
            if (!p.send(std::string_view(sent).substr(at, part)))
                return;
            std::this_thread::sleep_for(20ms);
        }
    };
}

class ArrivingRows : public ::testing::Test {
protected:
    // Why the load failed; empty when it did not.
    std::string load(lumeto::detail::DetailSession& session, const RawServer& server) {
        velmora::TDB db(server.url(kBase), "admin", "segredo", "Velmora");
        // Pieces from the first byte on, small enough that many come before the
        // end, read side by side on two helpers wherever several came at once.
        db.StreamPieces = {0, 4096, 2};
        return session.load(db, "BalFaturamento", "arvela", "2019-3-01", "2019-3-31")
            .Reason(db.URLBase);
    }
};

TEST_F(ArrivingRows, LoadAsTheWholeReplyLoads) {
    const std::string reply = turnoverReply(2000);
    RawServer server(inParts(Peer::answer(200, reply)));
    lumeto::detail::DetailSession session;
    load(session, server); // an empty table: read while it comes
    ASSERT_NE(session.table(), nullptr);
    const std::string arrived = cellsOf(*session.table());
    const std::string total = session.total();
    load(session, server); // the table is shown now: read once whole
    EXPECT_EQ(session.table()->recordCount(), 2000);
    EXPECT_EQ(cellsOf(*session.table()), arrived);
    EXPECT_EQ(session.total(), total);
}

TEST_F(ArrivingRows, AReplyThatBreaksOrRefusesLoadsNothing) {
    const std::string rows = turnoverReply(2000);
    const std::string refused =
        R"({"success":false,"status":500,"count":2000,)" + rows.substr(rows.find(R"("data")"));
    struct Case {
        std::string answer;
        std::size_t cut;
        const char* reason; // how it begins
    } cases[] = {
        {Peer::answer(200, rows), rows.size() / 2, "Falha ao consultar o serviço: "},
        {Peer::answer(200, refused), std::string::npos, "o serviço recusou a consulta"},
    };
    for (const Case& c : cases) {
        RawServer server(inParts(c.answer, c.cut));
        lumeto::detail::DetailSession session;
        const std::string error = load(session, server);
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(session.table(), nullptr);
        const auto& kind = *lumeto::resources::findDetailKind("BalFaturamento");
        EXPECT_EQ(session.kindTable(kind).recordCount(), 0);
    }
}

} // namespace
