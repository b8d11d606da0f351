/*
 * Checks how a connection tests its service and what that test leaves behind. Calling SetConnected
 * builds a client, sends one signed request to the base URL and settles Connected, Message and DB
 * from the reply. Most tests put a local server with a prepared reply behind the URL, and a closed
 * port stands in for a service that is down. The settings must be filled in before SetConnected,
 * because the client is built from them at that moment.
 */
#include "platform/format/FormatSettings.h"
#include "tests/support/ClosedPort.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.Connection.h"

#include <gtest/gtest.h>

using lumeto::testing::Reply;
using lumeto::testing::TestServer;
using velmora::TVelmoraConnection;

namespace {

constexpr const char* kBase = "/velmora/v2/dornave";

// Sets just the URL and the password; the user and realm keep their defaults, "admin" and
// "Velmora", which the signature checks rely on.
void pointTo(TVelmoraConnection& c, const std::string& url) {
    c.URL = url;
    c.AuthPassword = "s3cr3t";
}

TEST(Connection, DefaultsBeforeAnyTest) {
    TVelmoraConnection c;
    EXPECT_EQ(c.APIVersion(), velmora::TAPIVersion::v2);
    EXPECT_EQ(c.Realm, "Velmora");
    EXPECT_EQ(c.AuthUser, "admin");
    EXPECT_EQ(c.AuthPassword, ""); // a setting, never built in
    EXPECT_FALSE(c.Connected());
    // There is no client until the first call to SetConnected builds one.
    EXPECT_EQ(c.DB(), nullptr);
}

TEST(Connection, TestRequestGoesToTheDoubleSlashSignedWithSlash) {
    TestServer server;
    // The route of the test request is "/", joined to the base with another slash, hence the
    // double slash. The signature covers the route only, so its uri is "/" and not the full path.
    server.route(
        std::string(kBase) + "//",
        Reply::json(R"({"success":true,"status":200,"count":0,"message":"Velmora v2 no ar"})"));
    TVelmoraConnection c;
    pointTo(c, server.url(kBase));
    c.SetConnected(true);
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Message(), "Velmora v2 no ar");
    ASSERT_NE(c.DB(), nullptr);
    EXPECT_EQ(c.DB()->TimeOut, 180000);
    // Stops here if no request came in, since the checks below read the last one.
    ASSERT_EQ(server.count(), 1u);
    const auto req = server.last();
    EXPECT_EQ(req.requestLine(), "GET /velmora/v2/dornave// HTTP/1.1");
    EXPECT_NE(req.header("Authorization").find(R"(uri="/")"), std::string::npos);
    EXPECT_NE(req.header("Authorization").find(R"(username="admin")"), std::string::npos);
    EXPECT_NE(req.header("Authorization").find(R"(realm="Velmora")"), std::string::npos);
}

struct ReplyCase {
    const char* why;
    Reply reply;
    bool connected;
    const char* message;
};

TEST(Connection, OutcomeOfTheTestByReply) {
    // The text "true" and "200" count like the JSON values. The message is kept only when the test
    // succeeds: "negado" in a refused reply still leaves Message empty.
    const ReplyCase cases[] = {
        {"success true without message", Reply::json(R"({"success":true,"status":200,"count":0})"),
         true, ""},
        {"success as text",
         Reply::json(R"({"success":"true","status":"200","count":0,"message":"ok"})"), true, "ok"},
        {"success false", Reply::json(R"({"success":false,"message":"negado"})"), false, ""},
        {"an envelope on 401", Reply::json(R"({"success":false,"status":401})", 401), false, ""},
        {"empty body", Reply::json(""), false, ""},
        {"no JSON", Reply::json("<html></html>"), false, ""},
        {"empty object", Reply::json("{}"), false, ""},
    };
    for (const ReplyCase& rc : cases) {
        TestServer server;
        server.reply(rc.reply);
        // A new connection for each case, so no state or message carries over from the one before.
        TVelmoraConnection c;
        pointTo(c, server.url(kBase));
        c.SetConnected(true);
        EXPECT_EQ(c.Connected(), rc.connected) << rc.why;
        EXPECT_EQ(c.Message(), rc.message) << rc.why;
    }
}

TEST(Connection, UnreachableServiceLeavesAFreshClientAndNoMessage) {
    TestServer server;
    server.reply(Reply::json(R"({"success":true,"status":200,"count":0,"message":"ok"})"));
    TVelmoraConnection c;
    pointTo(c, server.url(kBase));
    c.SetConnected(true);
    ASSERT_TRUE(c.Connected());
    // Kept only to compare addresses with the later client; it is never dereferenced.
    const velmora::TDB* before = c.DB();

    c.URL = "http://127.0.0.1:" + std::to_string(lumeto::testing::closedPort()) + kBase;
    // Assigning true while already connected runs the test again, and its failure clears the
    // earlier "ok".
    c.SetConnected(true);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.Message(), "");
    ASSERT_NE(c.DB(), nullptr);
    EXPECT_NE(c.DB(), before);
    EXPECT_EQ(c.DB()->URLBase, c.URL);
}

TEST(Connection, EachClientItBuildsReportsToTheConnectionsHook) {
    struct Failure {
        const velmora::TDB* sender;
        std::string className, message;
    };
    // Declared before the connection, so it outlives the hook that refers to it.
    std::vector<Failure> failures;
    TVelmoraConnection c;
    c.OnError = [&](velmora::TDB& sender, const std::string& className,
                    const std::string& message) {
        failures.push_back({&sender, className, message});
    };
    const int port = lumeto::testing::closedPort();
    pointTo(c, "http://127.0.0.1:" + std::to_string(port) + kBase);
    c.SetConnected(true);
    EXPECT_FALSE(c.Connected());
    ASSERT_EQ(failures.size(), 1u);
    // The client that reported the failure is the one the connection keeps, even though the test
    // failed.
    EXPECT_EQ(failures[0].sender, c.DB());
    EXPECT_EQ(failures[0].className, lumeto::http::kConnectionError);
    EXPECT_EQ(failures[0].message, "Não foi possível conectar a 127.0.0.1:" + std::to_string(port) +
                                       ": conexão recusada")
        << failures[0].message;

    // The next client carries it too: a later request through it is heard.
    c.SetConnected(true);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1].sender, c.DB());
    // This request bypasses SetConnected, so the third entry can only come from the hook on the
    // client itself.
    c.DB()->Get("balancete/2019-3-15", true);
    EXPECT_EQ(failures.size(), 3u);
}

TEST(Connection, AssigningFalse) {
    TestServer server;
    server.reply(Reply::json(R"({"success":true,"status":200,"count":0,"message":"ok"})"));
    TVelmoraConnection c;
    pointTo(c, server.url(kBase));
    c.SetConnected(true);
    const velmora::TDB* db = c.DB();

    // With every setting filled it only disconnects.
    c.SetConnected(false);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.Message(), "");
    EXPECT_EQ(c.DB(), db);
    // The count is still 1: disconnecting sent no request and kept the same client.
    EXPECT_EQ(server.count(), 1u);

    // With one of them empty the test still runs, and stays disconnected.
    c.AuthPassword.clear();
    c.SetConnected(false);
    EXPECT_EQ(server.count(), 2u);
    EXPECT_FALSE(c.Connected());
    // The reply was a success, so its message is kept although the connection stays disconnected.
    EXPECT_EQ(c.Message(), "ok");
    EXPECT_NE(c.DB(), db);
}

} // namespace

TEST(Connection, ARefusedLoginNamesWhereThePasswordCameFromNeverThePassword) {
    // The password's source is added for a 401 only. In the 403 case the text has to end in
    // "negado", which shows that nothing was appended to it.
    struct Case {
        const char* why;
        Reply reply;
        const char* says;
    } cases[] = {
        {"the service's envelope",
         Reply::json(R"({"success":false,"status":401,"message":"negado"})", 401),
         "negado (senha lida de VELMORA_PASSWORD)"},
        {"a bare status", Reply::json("Unauthorized", 401),
         "respondeu 401: não autorizado (senha lida de VELMORA_PASSWORD)"},
        {"another refusal names no password",
         Reply::json(R"({"success":false,"status":403,"message":"negado"})", 403), "negado"},
    };
    for (const Case& k : cases) {
        TestServer server;
        server.reply(k.reply);
        TVelmoraConnection c;
        pointTo(c, server.url(kBase));
        // A label for messages; the password itself still comes from AuthPassword.
        c.PasswordSource = "VELMORA_PASSWORD";
        c.SetConnected(true);
        ASSERT_NE(c.DB(), nullptr);
        const velmora::TOutcome& o = c.DB()->LastOutcome();
        const std::string said = o.Reason(c.URL, "linhas");
        // Only the end is compared, so the reason may open with text that varies from run to run.
        EXPECT_TRUE(said.ends_with(k.says)) << k.why << ": " << said;
        EXPECT_EQ(said.find("s3cr3t"), std::string::npos) << k.why;
    }
}
