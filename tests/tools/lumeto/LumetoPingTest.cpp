#include "tests/support/ClosedPort.h"
#include "tests/velmora/TestServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

using lumeto::testing::Reply;
using lumeto::testing::TestServer;

namespace {

struct PingRun {
    int status = -1;
    std::string out;
};

// Runs "lumeto ping" with the password in the environment, reading its output.
PingRun ping(const std::vector<std::string>& words) {
    std::vector<std::string> argvStore{LUMETO_BIN, "ping"};
    argvStore.insert(argvStore.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore{"VELMORA_PASSWORD=s3cr3t"};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("VELMORA_PASSWORD="))
            envStore.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    PingRun r;
    const bool started = posix_spawn(&pid, LUMETO_BIN, &fa, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (started) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

TEST(LumetoPing, ReportsTheConnectionTest) {
    TestServer server;
    server.route("/velmora/v2/dornave//",
                 Reply::json(R"({"success":true,"status":200,"count":0,"message":"Velmora v2"})"));
    server.route("/negado//", Reply::json(R"({"success":false,"status":401})", 401));

    PingRun r =
        ping({"--url", server.url("/velmora/v2/dornave/"), "--user", "bia", "--realm", "Outro"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Connected: true\nMessage: Velmora v2\n");
    const auto req = server.last();
    EXPECT_EQ(req.requestLine(), "GET /velmora/v2/dornave// HTTP/1.1");
    const std::string auth = req.header("Authorization");
    EXPECT_TRUE(auth.starts_with(R"(Digest username="bia", realm="Outro")")) << auth;
    EXPECT_NE(auth.find(R"(uri="/")"), std::string::npos) << auth;

    r = ping({"--url", server.url("/negado")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Connected: false\nMessage: \n");

    const std::string closed =
        "http://127.0.0.1:" + std::to_string(lumeto::testing::closedPort()) + "/velmora";
    r = ping({"--url", closed});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Connected: false\nMessage: \n");

    r = ping({});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
}

} // namespace
