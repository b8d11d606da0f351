#include "tests/detail/DetailFixture.h"

#include "platform/json/JsonValue.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace lumeto::detail::testing {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs lumeto with the words, the service password in its variable and the Brazilian settings.
CliRun lumeto(std::vector<std::string> words) {
    const fs::path out = fs::temp_directory_path() / ("detail-out-" + std::to_string(::getpid()));
    const fs::path err = fs::temp_directory_path() / ("detail-err-" + std::to_string(::getpid()));
    words.insert(words.begin(), LUMETO_BIN);
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (!v.starts_with("VELMORA_PASSWORD=") && !v.starts_with("LUMETO_LOCALE="))
            env.emplace_back(v);
    }
    env.emplace_back("VELMORA_PASSWORD=segredo");
    env.emplace_back("LUMETO_LOCALE=pt_BR");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    CliRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, LUMETO_BIN, &fa, nullptr, argv.data(), envp.data()) == 0) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

TEST(LumetoDetail, PrintsTheRowsTheGridShowsAfterTheFilters) {
    lumeto::testing::TestServer server;
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", turnoverRows())));
    const CliRun r =
        lumeto({"detail", "BalFaturamento", "--store", "arvela", "--from", "2019-3-01", "--to",
                "2019-3-15", "--url", server.url("/velmora/v2/dornave"), "--where", "Total:2:100",
                "--where", "Nome:15:CAIXA", "--sort", "Total"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(server.last().target,
              "/velmora/v2/dornave/balancete/detalhamento/balfaturamento/arvela/2019-3-01/"
              "2019-3-15");
    const auto out = json::Value::parse(r.out);
    EXPECT_EQ(out.at("title").asString(), "Faturamento");
    EXPECT_EQ(out.at("columns").size(), 13u);
    EXPECT_EQ(out.at("columns").element(12).at("name").asString(), "Total");
    ASSERT_EQ(out.at("rows").size(), 2u);
    EXPECT_EQ(out.at("rows").element(0).element(5).asString(), "MINI CAIXA");
    EXPECT_EQ(out.at("rows").element(1).element(12).asString(), "150,00");
    EXPECT_EQ(out.at("total").asString(), "Total: 1.410,00");
    EXPECT_EQ(out.at("filter").asString(), "(Total>100) and (Nome like '%CAIXA%')");
    EXPECT_EQ(out.at("caption").asString(),
              "FILTRO: (TOTAL é MAIOR QUE 100)  E  (NOME  COMEçA OU TERMINA  '%CAIXA%')");
}

TEST(LumetoDetail, FailuresGoToStandardErrorWithTheirStatus) {
    lumeto::testing::TestServer server;
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", R"([{"id":1}])")));
    const std::vector<std::string> base{
        "detail",    "BalFaturamento", "--store",   "arvela", "--from",
        "2019-3-01", "--to",           "2019-3-15", "--url",  server.url("/velmora/v2/dornave")};
    const CliRun failed = lumeto(base);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find("Value 'data' not found"), std::string::npos) << failed.err;

    auto usage = base;
    usage.insert(usage.end(), {"--where", "Total:99:1"});
    const CliRun bad = lumeto(usage);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--where espera CAMPO:MODO:VALOR"), std::string::npos) << bad.err;
}

} // namespace
} // namespace lumeto::detail::testing
