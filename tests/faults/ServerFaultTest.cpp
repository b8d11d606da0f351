// The client against a service that misbehaves on purpose. Every case must end
// in bounded time with a reason the user can read, without a crash, and
// without losing the rows the view already held.

#include "platform/format/FormatSettings.h"
#include "tests/faults/BalanceView.h"
#include "tests/faults/RawServer.h"
#include "tests/support/ClosedPort.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace {

using lumeto::testing::Peer;
using lumeto::testing::RawServer;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr const char* kBase = "/velmora/v2/dornave";
constexpr const char* kConnected = R"({"success":true,"status":200,"count":0,"message":"ok"})";
constexpr const char* kRow = R"({"id":1,"cd":"ARVELA","data":"2018-10-01","hora":"14:05:09"})";

// The count is pasted in as raw JSON, so a caller can pass 5 for a number or a quoted word for a
// string. Several rows must come already joined by commas.
std::string envelope(const std::string& count, const std::string& rows) {
    return R"({"success":true,"status":200,"count":)" + count + R"(,"data":{"balancete":[)" + rows +
           "]}}";
}

// Empty is a JSON object without members, None is no value at all, and Envelope is an object that
// has a "success" member, whatever its status.
enum class Reply { Empty, None, Envelope };

struct FaultCase {
    // More than a label: the test compares it with "accepts and never answers" to decide whether
    // the service counts as unreachable, so rewording that case changes what is expected.
    const char* why;
    RawServer::Script fault; // what the balance route gets
    std::int32_t timeOut;    // the client's TimeOut for this case
    const char* errorClass;  // what OnError receives; "" when it is not called
    Reply reply;             // what Get hands back
    const char* userReads;   // part of what the board's notice says; "" for a good load
    std::int32_t rowsAfter;  // rows of the view afterwards (it held 1 before)
};

// Well-formed JSON of 200,000 characters. A parser that recurses once for each level could run out
// of stack on it, so the case expects a refusal and no crash.
std::string deepArray() {
    return std::string(100000, '[') + std::string(100000, ']');
}

// The same depth through objects. Each level adds five characters in front and one behind, which
// with the inner 1 makes 600,001.
std::string deepObject() {
    std::string s;
    for (int i = 0; i < 100000; ++i)
        s += "{\"a\":";
    s += "1";
    s += std::string(100000, '}');
    return s;
}

// Builds the table of faults. Cases that time out have a TimeOut of 300 or 400, far below the 1000
// ms between trickled bytes, so they end quickly; the others get 2000. Cases with an empty
// errorClass are replies the client accepts without calling OnError, even when the board then
// finds no balance in them.
std::vector<FaultCase> cases() {
    const auto answer = [](int status, const std::string& body,
                           const std::string& type = "application/json") {
        // Captured by value, because the script runs on the server's thread long after this
        // function and its locals are gone. The cases below that use head200 and body copy them
        // for the same reason.
        return [=](Peer& p) { p.send(Peer::answer(status, body, type)); };
    };
    // Stops right after "Content-Length: " so that each case can announce a length of its own,
    // true or false. The case that announces 12 leaves the client with the first 12 characters of
    // the envelope, {"success":t, which is not JSON.
    const std::string head200 = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Connection: close\r\nContent-Length: ";
    const std::string body = envelope("1", kRow);
    return {
        {"accepts and never answers", [](Peer& p) { p.hold(); }, 300, "ETimeoutError", Reply::Empty,
         "tempo esgotado", 1},
        {"one byte a second", [=](Peer& p) { p.trickle(Peer::answer(200, body), 1000ms); }, 400,
         "ETimeoutError", Reply::Empty, "tempo esgotado", 1},
        {"headers then a stalled body",
         [=](Peer& p) {
             // Announces the full length but delivers ten bytes, then keeps the connection open.
             // The client cannot take the body as finished and has to run into its TimeOut.
             p.send(head200 + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10));
             p.hold();
         },
         300, "ETimeoutError", Reply::Empty, "tempo esgotado", 1},
        {"reset in the middle of the body",
         [=](Peer& p) {
             // The same promise with 20 bytes delivered, but now the connection breaks, so the
             // client must report a lost connection well before its TimeOut.
             p.send(head200 + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 20));
             p.reset();
         },
         2000, "EConnectionError", Reply::Empty, "a conexão caiu no meio da resposta", 1},
        {"a body shorter than announced",
         [=](Peer& p) { p.send(head200 + std::to_string(body.size() + 100) + "\r\n\r\n" + body); },
         2000, "EConnectionError", Reply::Empty, "a conexão caiu no meio da resposta", 1},
        {"a body far larger than announced",
         [=](Peer& p) { p.send(head200 + "12\r\n\r\n" + body + std::string(1 << 20, ' ')); }, 2000,
         "", Reply::None, "não é JSON", 1},
        {"an HTTP answer cut before its headers end",
         [](Peer& p) { p.send("HTTP/1.1 200 OK\r\nContent-Ty"); }, 2000, "EConnectionError",
         Reply::Empty, "a conexão caiu antes do fim dos cabeçalhos", 1},
        {"not HTTP at all", [](Peer& p) { p.send("SSH-2.0-OpenSSH_9.2\r\n"); }, 2000,
         "ETransportError", Reply::Empty, "o servidor não responde em HTTP", 1},
        {"401 with an envelope",
         answer(401, R"({"success":false,"status":401,"message":"Usuário ou senha inválidos"})"),
         2000, "", Reply::Envelope, "Usuário ou senha inválidos", 1},
        {"401 without an envelope", answer(401, "Unauthorized", "text/plain"), 2000, "EHTTPError",
         Reply::Empty, "respondeu 401: não autorizado", 1},
        {"404 with an envelope",
         answer(404, R"({"success":true,"status":404,"count":0,"message":"Rota inexistente"})"),
         2000, "", Reply::Envelope, "Rota inexistente", 1},
        {"404 with an empty body", answer(404, ""), 2000, "EHTTPError", Reply::Empty,
         "respondeu 404: rota não encontrada", 1},
        {"500 with an envelope",
         answer(500, R"({"success":false,"status":500,"message":"Erro interno"})"), 2000, "",
         Reply::Envelope, "Erro interno", 1},
        {"500 with an HTML page",
         answer(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html"),
         2000, "EHTTPError", Reply::Empty, "respondeu 500: erro interno do serviço", 1},
        {"an HTML page with 200", answer(200, "<!DOCTYPE html><html><p>oi</p></html>", "text/html"),
         2000, "", Reply::None, "não é JSON", 1},
        {"a status the client does not pass through", answer(418 + 100, "{}"), 2000, "EHTTPError",
         Reply::Empty, "respondeu 518", 1},
        {"invalid UTF-8 inside a text member",
         answer(200, envelope("1", "{\"id\":1,\"cd\":\"AR\xff\xfe\xc3VELA\"}"),
                "application/json; charset=utf-8"),
         2000, "", Reply::Envelope, "", 1},
        {"arrays nested 100,000 levels", answer(200, deepArray()), 2000, "", Reply::None,
         "não é JSON", 1},
        {"objects nested 100,000 levels", answer(200, deepObject()), 2000, "", Reply::None,
         "não é JSON", 1},
        {"100,000 opening brackets and no end", answer(200, std::string(100000, '[')), 2000, "",
         Reply::None, "não é JSON", 1},
        {"a count above the rows", answer(200, envelope("5", kRow)), 2000, "", Reply::Envelope, "",
         1},
        {"a count below the rows", answer(200, envelope("0", std::string(kRow) + "," + kRow)), 2000,
         "", Reply::Envelope, "", 2},
        {"a count that is no number", answer(200, envelope("\"muitos\"", kRow)), 2000,
         "EConvertError", Reply::Empty, "muitos", 1},
        {"a reply that is an array", answer(200, "[1,2,3]"), 2000, "EInvalidCast", Reply::Empty,
         "a resposta do serviço não é um objeto JSON", 1},
    };
}

// The board's route gets the fault; the connection test always passes.
RawServer::Script withConnectionTest(const RawServer::Script& fault) {
    return [fault](Peer& p) {
        // The connection test is recognised by its exact target, the base path followed by two
        // slashes. Without this answer SetConnected would meet the fault itself, and the later
        // steps would never be reached.
        if (p.target() == std::string(kBase) + "//")
            p.send(Peer::answer(200, kConnected));
        else
            fault(p);
    };
}

class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before each test of the fixture, because the expected texts are Portuguese.
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
    }
};

// Takes each case through three stages against one server: a client alone, the client inside a
// connection with the notice it gives the board, and a view that already holds a row. The server
// handles one connection at a time, so a stage can start only after the script of the previous one
// has noticed that its client left.
TEST_F(ServerFaults, EveryFaultEndsInTimeWithAReasonAndKeepsTheRows) {
    for (const FaultCase& c : cases()) {
        SCOPED_TRACE(c.why);
        RawServer server(withConnectionTest(c.fault));
        const auto started = std::chrono::steady_clock::now();

        // The client alone.
        velmora::TDB db(server.url(kBase), "admin", "segredo", "Velmora");
        db.TimeOut = c.timeOut;
        std::string errorClass, errorMessage;
        // Keeps only the latest error. Both strings stay empty when the callback is not called,
        // which is what an empty errorClass in the table is compared with.
        db.OnError = [&](velmora::TDB&, const std::string& cls, const std::string& message) {
            errorClass = cls;
            errorMessage = message;
        };
        const auto reply = db.Get("balancete/2018-10-1", true);
        EXPECT_EQ(errorClass, c.errorClass) << errorMessage;
        // Only silence from the start is a service out of reach: stored
        // records stand in for it, never for a reply that came broken.
        EXPECT_EQ(db.LastOutcome().Unreachable, std::string(c.why) == "accepts and never answers");
        const std::string cls = c.errorClass;
        if (!cls.empty() && cls != "EConvertError") {
            // A sentence of the user's language, never the transfer library's
            // English; a conversion keeps the platform's fixed message.
            EXPECT_THAT(errorMessage, HasSubstr(c.userReads));
            // Looks for a byte outside ASCII as a sign of an accented Portuguese sentence: "ã" is
            // C3 A3 in UTF-8. The cast is needed because char may be signed, and C3 would then be
            // -61 and never reach 0x80.
            EXPECT_TRUE(std::any_of(errorMessage.begin(), errorMessage.end(), [](char ch) {
                return static_cast<unsigned char>(ch) >= 0x80;
            })) << errorMessage;
            // The other errors must name the service's address; the cast error is about the shape
            // of a reply that did arrive.
            if (cls != "EInvalidCast") {
                EXPECT_THAT(errorMessage, HasSubstr(lumeto::http::addressOf(server.url(kBase))));
            }
        }
        // The assertions guard the dereference after them. A failing one leaves the whole test, so
        // the remaining cases are not run.
        switch (c.reply) {
        case Reply::Empty:
            ASSERT_TRUE(reply);
            EXPECT_TRUE(reply->isEmptyObject());
            break;
        case Reply::None:
            EXPECT_FALSE(reply);
            break;
        case Reply::Envelope:
            ASSERT_TRUE(reply);
            EXPECT_TRUE(reply->get("success").has_value());
            break;
        }

        // What the board tells the user: the client's failure, or why the
        // reply holds no balance.
        velmora::TVelmoraConnection connection;
        connection.URL = server.url(kBase);
        connection.AuthPassword = "segredo";
        // Passes through the connection-test route. The case's short TimeOut is set only
        // afterwards, on the connection's own client, which does not share the settings of db
        // above.
        connection.SetConnected(true);
        ASSERT_TRUE(connection.Connected());
        {
            connection.DB()->TimeOut = c.timeOut;
            connection.DB()->Get("balancete/2018-10-1", true);
            const std::string notice = connection.DB()->LastOutcome().Reason(connection.URL);
            EXPECT_THAT(notice, HasSubstr(c.userReads));
            // Every string contains the empty one, so the check above says nothing for a good
            // load; here the notice must really be empty.
            if (!*c.userReads) {
                EXPECT_TRUE(notice.empty()) << notice;
            }
        }

        // The view keeps what it held. A view waits ten minutes for a byte,
        // so the cases that time out stop at the client.
        if (std::string(c.errorClass) != "ETimeoutError") {
            // Gives the view one recognisable row, then reloads it through the fault. A failed
            // load has to leave that row in place, while a good one replaces it.
            auto view = lumeto::testing::balanceView(connection);
            view->open();
            view->append();
            view->setAsString(view->fieldIndex("cd"), "ANTERIOR");
            view->post();
            view->Reload();
            // One row is expected both after a failure and after a good load of one row, so the
            // number alone cannot tell them apart; the check of "ANTERIOR" below does, for cases
            // that have a notice. Two rows are expected only where the reply carries two under a
            // count of 0.
            EXPECT_EQ(view->recordCount(), c.rowsAfter);
            EXPECT_EQ(view->recNo(), 1);
            if (c.rowsAfter == 1 && *c.userReads) {
                EXPECT_EQ(view->asStringAt(0, view->fieldIndex("cd")), "ANTERIOR");
            }
        }

        // A view waits ten minutes for a byte; the bound leaves a loaded machine room.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    }
}

TEST_F(ServerFaults, ARefusedConnectionSaysSoAndSendsNothingElse) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(lumeto::testing::closedPort()) + kBase;
    velmora::TDB db(url, "admin", "segredo", "Velmora");
    std::string errorClass, errorMessage;
    db.OnError = [&](velmora::TDB&, const std::string& cls, const std::string& message) {
        errorClass = cls;
        errorMessage = message;
    };
    const auto reply = db.Get("balancete/2018-10-1", true);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isEmptyObject());
    EXPECT_EQ(errorClass, "EConnectionError");
    // Compared in full, unlike the table's fragments, so the wording and the address are both
    // fixed here.
    EXPECT_EQ(errorMessage,
              "Não foi possível conectar a " + lumeto::http::addressOf(url) + ": conexão recusada");

    velmora::TVelmoraConnection connection;
    connection.URL = url;
    connection.AuthPassword = "segredo";
    // A refused connection does not throw here: the failure shows in Connected().
    connection.SetConnected(true);
    EXPECT_FALSE(connection.Connected());
    // Reloading without a connection must neither crash nor hide the reason, which is still read
    // from the connection's client afterwards.
    auto view = lumeto::testing::balanceView(connection);
    view->Reload();
    EXPECT_THAT(connection.DB()->LastOutcome().Reason(url),
                HasSubstr("Não foi possível conectar a 127.0.0.1"));
}

TEST_F(ServerFaults, ARedirectToAnotherHostLeavesTheAuthorizationBehind) {
    // Declared before first, whose script refers to it. Destruction runs in reverse, so the thread
    // of first has ended before other goes away. The second loopback address makes it another host
    // to the client, not merely another port.
    RawServer other([](Peer& p) { p.send(Peer::answer(200, envelope("1", kRow))); }, "127.0.0.2");
    RawServer first([&](Peer& p) {
        // Redirects to the same path on the other server. The CRLF is part of the argument because
        // answer adds none after extra headers.
        p.send(Peer::answer(302, "", "text/plain", "Location: " + other.url(p.target()) + "\r\n"));
    });
    velmora::TDB db(first.url(kBase), "admin", "segredo", "Velmora");
    std::string error;
    db.OnError = [&](velmora::TDB&, const std::string&, const std::string& m) { error = m; };
    const auto reply = db.Get("balancete/2018-10-1", true);
    ASSERT_TRUE(reply) << error;
    EXPECT_EQ(reply->at("count").asInt32(), 1);
    // Exactly one request each: the Digest header was already in the first request, with no 401
    // round before it, and the redirect was followed once. These assertions also protect the [0]
    // accesses below.
    ASSERT_EQ(first.count(), 1u);
    ASSERT_EQ(other.count(), 1u);
    EXPECT_THAT(first.requests()[0], HasSubstr("Authorization: Digest username=\"admin\""));
    EXPECT_THAT(other.requests()[0],
                HasSubstr("GET " + std::string(kBase) + "/balancete/2018-10-1"));
    // The reply above shows that the redirect worked; this shows that the credentials meant for
    // the first host did not travel with it.
    EXPECT_THAT(other.requests()[0], ::testing::Not(HasSubstr("Authorization")));
}

} // namespace
