/*
 * Runs the lumeto binary as a child process and checks its get command by exit status, both output
 * streams and the requests that reached a TestServer. Replies are registered before the child
 * starts; the helper waits for it to end, and only then is the server's record of requests read.
 * Status 0 goes with an answer that was given, 1 with a request that was refused or failed, and 2
 * with wrong usage, which is reported before any reply matters. The password travels in an
 * environment variable or a file, since the command line does not accept one.
 */
#include "platform/crypto/Digest.h"
#include "platform/http/HttpRequest.h"
#include "tests/velmora/TestServer.h"

#include <gtest/gtest.h>

#include "tests/tools/lumeto/LumetoRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using lumeto::testing::Reply;
using lumeto::testing::TestServer;

namespace {

namespace fs = std::filesystem;

using CliRun = lumeto::testing::LumetoRun;

// Runs the lumeto binary with the given words and password variable (none
// when empty), capturing both output streams.
CliRun lumeto(const std::vector<std::string>& words, const std::string& password = "s3cr3t") {
    lumeto::testing::LumetoEnv env;
    // runLumeto drops the caller's own VELMORA_* settings, so skipping this assignment leaves the
    // child with no password variable at all.
    if (!password.empty())
        env.vars["VELMORA_PASSWORD"] = password;
    return lumeto::testing::runLumeto(words, env);
}

TEST(LumetoGet, PrintsTheReplyAndItsEvents) {
    TestServer server;
    const std::string base = server.url("/velmora/v2/dornave");
    server.route("/velmora/v2/dornave/balancete/2018-10-1",
                 Reply::json("{\"success\":true,\"status\":200,\"count\":2,\"data\":"
                             "{\"r\":[{\"nome\":\"Jos\xC3\xA9\"}]}}"));
    // An empty body counts as an empty object and succeeds, while the HTML body of the next route
    // is an error and prints null. The base URL for this case ends in a slash, yet the path
    // registered here has a single one, so the tool must not double it.
    server.route("/velmora/v2/dornave/vazio", Reply::json(""));
    server.route("/velmora/v2/dornave/html", Reply::json("<html></html>"));
    // Two cases use this route. GET prints the JSON refusal itself, while OPTIONS prints {} and
    // reports the 404 as an OnError event.
    server.route("/velmora/v2/dornave/nada", Reply::json(R"({"success":false,"status":404})", 404));
    // Kept for the --timeout run further down: no reply comes, so the tool's own time limit has to
    // end the run.
    server.route("/velmora/v2/dornave/lento", Reply::never());
    server.route("/velmora/v2/dornave/recusa",
                 Reply::json(R"({"success":false,"status":200,"message":"Data inválida"})"));
    struct {
        std::vector<std::string> words;
        int status;
        const char* out;
        std::string err;
    } cases[] = {
        {{"get", "balancete/2018-10-1", "--url", base},
         0,
         "{\"success\":true,\"status\":200,\"count\":2,\"data\":{\"r\":[{\"nome\":\"Jos\xC3\xA9\"}]"
         "}}"
         "\n",
         "OnResponse: 2\n"},
        {{"get", "vazio", "--url=" + base + "/"}, 0, "{}\n", ""},
        {{"get", "html", "--url", base}, 1, "null\n", "lumeto: a resposta do serviço não é JSON\n"},
        // A refusal is printed and fails, with the service's word when it gives one.
        {{"get", "nada", "--url", base},
         1,
         "{\"success\":false,\"status\":404}\n",
         "lumeto: o serviço recusou a consulta\n"},
        {{"get", "recusa", "--url", base},
         1,
         "{\"success\":false,\"status\":200,\"message\":\"Data inválida\"}\n",
         "lumeto: Data inválida\n"},
        {{"get", "nada", "--url", base, "--options"},
         1,
         "{}\n",
         "OnError: EHTTPError: O serviço em " + lumeto::http::addressOf(base) +
             " respondeu 404: rota não encontrada\n"},
    };
    for (const auto& c : cases) {
        // Each case has the route as its second word, so words[1] names the failing case.
        SCOPED_TRACE(c.words[1]);
        const CliRun r = lumeto(c.words);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // Requests are kept in order of arrival, so the front one belongs to the first case. It
    // already carries Digest credentials, with the default user and realm, so the tool does not
    // wait for a challenge before sending them.
    const auto first = server.requests().front();
    EXPECT_EQ(first.requestLine(), "GET /velmora/v2/dornave/balancete/2018-10-1 HTTP/1.1");
    EXPECT_TRUE(first.header("Authorization")
                    .starts_with("Digest username=\"admin\", realm=\"Velmora\", nonce=\"\""));
    EXPECT_EQ(server.last().method, "OPTIONS");

    // Route x has no reply of its own, so only the header that was sent is checked here, not the
    // outcome of the run.
    CliRun r = lumeto({"get", "x", "--url", base, "--user", "bia", "--basic"});
    EXPECT_EQ(server.last().header("Authorization"),
              "Basic " + lumeto::crypto::base64Encode("bia:s3cr3t"));
    lumeto({"get", "x", "--url", base, "--realm", "Outro"});
    EXPECT_NE(server.last().header("Authorization").find("realm=\"Outro\""), std::string::npos);

    r = lumeto({"get", "lento", "--url", base, "--timeout", "300"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "{}\n");
    // Only the start of the message is fixed; the rest is shown if the check fails.
    EXPECT_TRUE(r.err.starts_with("OnError: ETimeoutError: ")) << r.err;
    server.release();
}

TEST(LumetoGet, PasswordComesFromTheEnvironmentOrAnOwnerOnlyFile) {
    TestServer server;
    // One reply serves whatever route is asked for, since this test looks at the password alone.
    server.reply(Reply::json(R"({"success":true,"status":200,"count":0})"));
    const std::string base = server.url("/b");
    // The process ID in the name keeps test processes running at the same time from sharing a
    // file.
    const fs::path file =
        fs::temp_directory_path() / ("lumeto-cli-password-" + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
    // the child reads it. The line break must not become part of the password: the header expected
    // below encodes admin:do-arquivo without it.
    std::ofstream(file) << "do-arquivo\n";
    ::chmod(file.c_str(), 0600);
    CliRun r = lumeto({"get", "x", "--url", base, "--basic", "--password-file", file}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(server.last().header("Authorization"),
              "Basic " + lumeto::crypto::base64Encode("admin:do-arquivo"));
    ::chmod(file.c_str(), 0644);
    // Mode 0644 lets group and others read the file, so the tool refuses it as a usage error and
    // names the chmod that cures it.
    r = lumeto({"get", "x", "--url", base, "--password-file", file}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("chmod 600"), std::string::npos) << r.err;
    fs::remove(file);
}

TEST(LumetoGet, UsageErrorsArePortugueseWithStatusTwo) {
    struct {
        std::vector<std::string> words;
        // An empty string leaves the variable unset, which is what the last case needs.
        const char* password;
        const char* message;
    } cases[] = {
        {{}, "p", "falta o comando"},
        {{"pegar"}, "p", "comando desconhecido: pegar"},
        {{"get", "--url", "http://127.0.0.1:1"}, "p", "falta a rota"},
        {{"get", "a", "b", "--url", "http://127.0.0.1:1"}, "p", "argumento a mais: b"},
        {{"get", "a"}, "p", "falta a opção --url"},
        {{"get", "a", "--url"}, "p", "a opção --url precisa de um valor"},
        {{"get", "a", "--url", "u", "--verbose"}, "p", "opção desconhecida: --verbose"},
        {{"get", "a", "--url", "u", "--timeout", "abc"}, "p", "valor inválido para --timeout"},
        {{"get", "a", "--url", "u", "--timeout", "0"}, "p", "valor inválido para --timeout"},
        {{"get", "a", "--url", "u", "--password", "x"}, "p", "a senha não é aceita"},
        {{"get", "a", "--url", "u"}, "", "senha do serviço não informada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun r = lumeto(c.words, c.password);
        // Status 2, not 1, shows that the words were rejected before any request failed: neither
        // "u" nor port 1 has a test server behind it.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(std::string("lumeto: ") + c.message)) << r.err;
        EXPECT_NE(r.err.find("lumeto --help"), std::string::npos);
    }
    CliRun r = lumeto({"--version"});
    EXPECT_EQ(r.status, 0);
    // The pieces are joined by the compiler, so both version macros must expand to string
    // literals.
    EXPECT_EQ(r.out, "lumeto " LUMETO_VERSION " (produto " LUMETO_PRODUCT_VERSION ")\n");
    r = lumeto({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("get"), std::string::npos);
    // Help wins over the missing route and --url, which would otherwise be usage errors.
    r = lumeto({"get", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Uso: lumeto get ROTA --url URLBASE")) << r.out;
}

} // namespace
