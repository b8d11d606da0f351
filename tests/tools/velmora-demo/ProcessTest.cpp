// The executable: where the password may come from, and a clean stop.

#include "tests/tools/velmora-demo/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

extern char** environ;

using namespace lumeto::demo;

namespace {

struct Child {
    pid_t pid = -1;
    int err = -1; // read end of its standard error

    Child(std::vector<std::string> args, const std::string& password) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("VELMORA_PASSWORD=", 0) != 0)
                env.emplace_back(*e);
        if (!password.empty())
            env.push_back("VELMORA_PASSWORD=" + password);
        args.insert(args.begin(), VELMORA_DEMO_EXE);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid, VELMORA_DEMO_EXE, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        err = fds[0];
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(err);
    }

    // Standard error up to a line matching re, or to its end without one.
    std::string readUntil(const std::optional<std::regex>& re) {
        std::string text;
        char buf[512];
        while (!re || !std::regex_search(text, *re)) {
            const ssize_t n = read(err, buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }

    int wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::string tempFile(const std::string& text, mode_t mode) {
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("velmora-demo-test-" + std::to_string(getpid()) + "-" + std::to_string(mode)))
            .string();
    std::ofstream(path) << text << "\n";
    chmod(path.c_str(), mode);
    return path;
}

TEST(VelmoraDemoProcess, RefusesAPasswordItMustNotTake) {
    const std::string open = tempFile("segredo", 0644);
    const struct {
        const char* why;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"no password at all", {}, "VELMORA_PASSWORD"},
        {"a file others can read", {"--password-file", open}, "chmod 600"},
        {"a missing file", {"--password-file", open + ".nao-existe"}, "senha"},
        {"the command line", {"--password", "segredo"}, "linha de comando"},
        {"a bad option value", {"--rows", "muitas"}, "--rows"},
    };
    for (const auto& c : cases) {
        Child child(c.args, "");
        ASSERT_GT(child.pid, 0);
        const std::string err = child.readUntil(std::nullopt);
        EXPECT_EQ(child.wait(), 2) << c.why;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.why << ": " << err;
    }
    std::filesystem::remove(open);
}

TEST(VelmoraDemoProcess, ServesAndStopsCleanlyOnSigterm) {
    const std::string file = tempFile(test::kCredentials.password, 0600);
    for (int sig : {SIGTERM, SIGINT}) {
        Child child({"--listen", "127.0.0.1:0", "--password-file", file, "--seed", "4"}, "");
        ASSERT_GT(child.pid, 0);
        const std::regex listening(R"(escutando em http://127\.0\.0\.1:(\d+))");
        const std::string banner = child.readUntil(listening);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(banner, m, listening)) << banner;

        httplib::Client client("127.0.0.1", std::stoi(m[1]));
        auto r = client.Get(std::string(kBasePath) + "//",
                            {{"Authorization", test::moduleDigest("GET", "/")}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);

        // The request's log line is written after its answer: wait for it
        // before the signal, or a busy machine may stop the service first.
        const std::string logged =
            child.readUntil(std::regex("GET " + std::string(kBasePath) + "// 200"));
        EXPECT_NE(logged.find("GET " + std::string(kBasePath) + "// 200"), std::string::npos)
            << logged;

        kill(child.pid, sig);
        const std::string rest = child.readUntil(std::regex("encerrando"));
        EXPECT_NE(rest.find("encerrando"), std::string::npos) << rest;
        EXPECT_EQ(child.wait(), 0);
    }
    std::filesystem::remove(file);
}

TEST(VelmoraDemoProcess, RefusesAnAddressInUseWithExitOne) {
    const std::string file = tempFile(test::kCredentials.password, 0600);
    Child first({"--listen", "127.0.0.1:0", "--password-file", file}, "");
    const std::regex listening(R"(escutando em http://127\.0\.0\.1:(\d+))");
    const std::string banner = first.readUntil(listening);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(banner, m, listening)) << banner;
    const std::string address = "127.0.0.1:" + m[1].str();

    Child second({"--listen", address, "--password-file", file}, "");
    const std::string err = second.readUntil(std::nullopt);
    EXPECT_EQ(second.wait(), 1);
    EXPECT_EQ(err, "velmora-demo: " + address + " já está em uso por outro programa\n");
    std::filesystem::remove(file);
}

} // namespace
