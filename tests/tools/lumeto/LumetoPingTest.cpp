/*
 * Runs "lumeto ping" as a child process and checks how it reports a connection test. A TestServer
 * holds one route per kind of answer, and addresses without a server behind them cover failures
 * below HTTP. Standard output has the same two lines whether or not the connection works, so the
 * exit status and the text on standard error tell the failures apart.
 */
#include "platform/http/HttpRequest.h"
#include "tests/support/ClosedPort.h"
#include "tests/velmora/TestServer.h"

#include <gtest/gtest.h>

#include "tests/tools/lumeto/LumetoRun.h"

#include <string>
#include <vector>

using lumeto::testing::LumetoRun;
using lumeto::testing::Reply;
using lumeto::testing::TestServer;

namespace {

// Runs "lumeto ping" with the password in the environment.
LumetoRun ping(const std::vector<std::string>& words) {
    std::vector<std::string> all{"ping"};
    all.insert(all.end(), words.begin(), words.end());
    // The outer braces build a LumetoEnv: first the map with its one variable, then an empty
    // workDir, which keeps the caller's directory.
    return lumeto::testing::runLumeto(all, {{{"VELMORA_PASSWORD", "s3cr3t"}}, {}});
}

TEST(LumetoPing, ReportsTheConnectionTest) {
    TestServer server;
    // The tested route is itself "/", so it follows the joining slash and the path ends in two. A
    // base URL with a final slash, as here, and one without, as in the next test, both give
    // exactly two.
    server.route("/velmora/v2/dornave//",
                 Reply::json(R"({"success":true,"status":200,"count":0,"message":"Velmora v2"})"));

    LumetoRun r =
        ping({"--url", server.url("/velmora/v2/dornave/"), "--user", "bia", "--realm", "Outro"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Connected: true\nMessage: Velmora v2\n");
    const auto req = server.last();
    EXPECT_EQ(req.requestLine(), "GET /velmora/v2/dornave// HTTP/1.1");
    const std::string auth = req.header("Authorization");
    EXPECT_TRUE(auth.starts_with(R"(Digest username="bia", realm="Outro")")) << auth;
    // The digest names the route within the service, "/", and not the whole path of the request
    // line.
    EXPECT_NE(auth.find(R"(uri="/")"), std::string::npos) << auth;

    // Without --url there is nothing to test: that is a usage error, and not even the "Connected"
    // line is printed.
    r = ping({});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
}

// Not connected: the same two lines, and on standard error why.
TEST(LumetoPing, SaysWhyItIsNotConnected) {
    TestServer server;
    server.route(
        "/negado//",
        Reply::json(R"({"success":false,"status":401,"message":"Usuário ou senha inválidos"})",
                    401));
    server.route("/mudo//", Reply::json(R"({"success":false,"status":401})", 401));
    server.route("/sem-envelope//", Reply::json("", 401));
    server.route("/perdido//", Reply::json("<html>Not Found</html>", 404));
    const std::string address = lumeto::http::addressOf(server.url());
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(lumeto::testing::closedPort()) + "/velmora";
    // The three 401 cases add where the password was read from; a 404 or a failed connection says
    // nothing about the password and leaves that out. The last case uses the reserved .invalid
    // domain, which is guaranteed not to resolve.
    struct {
        const char* why;
        std::string url;
        std::string err;
    } cases[] = {
        // A refused login names where the password came from.
        {"the service's own refusal", server.url("/negado"),
         "Usuário ou senha inválidos (senha lida de VELMORA_PASSWORD)"},
        {"a refusal without a message", server.url("/mudo"),
         "o serviço recusou o teste de conexão (senha lida de VELMORA_PASSWORD)"},
        {"401 without an envelope", server.url("/sem-envelope"),
         "O serviço em " + address +
             " respondeu 401: não autorizado (senha lida de VELMORA_PASSWORD)"},
        {"404 without an envelope", server.url("/perdido"),
         "O serviço em " + address + " respondeu 404: rota não encontrada"},
        {"nothing listens", closed,
         "Não foi possível conectar a " + lumeto::http::addressOf(closed) + ": conexão recusada"},
        {"a name no one knows", "http://servico.invalid:8002/velmora",
         "Não foi possível conectar a servico.invalid:8002: nome não encontrado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const LumetoRun r = ping({"--url", c.url});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Connected: false\nMessage: \n");
        // The text ends in a line break, so an unexpected addition after the reason, such as the
        // password note on a 404, fails the check.
        EXPECT_NE(r.err.find("lumeto: sem conexão com " + c.url + ": " + c.err + "\n"),
                  std::string::npos)
            << r.err;
    }
}

} // namespace
