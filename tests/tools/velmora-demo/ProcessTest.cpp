// The executable: where the password may come from, and a clean stop.

#include "tests/support/ChildProcess.h"
#include "tests/tools/velmora-demo/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

using namespace lumeto::demo;

namespace {

// velmora-demo with the caller's environment, VELMORA_PASSWORD replaced.
lumeto::testing::ChildProcess demo(std::vector<std::string> args, const std::string& password) {
    // An empty password leaves the variable out instead of setting it to an empty string, so
    // callers that pass "" run the program with no password in its environment.
    std::vector<std::string> env = lumeto::testing::environmentWithout({"VELMORA_PASSWORD="});
    if (!password.empty())
        env.push_back("VELMORA_PASSWORD=" + password);
    return {VELMORA_DEMO_EXE, std::move(args), std::move(env)};
}

// The name is built from the process id and the mode in decimal: 0644 ends in "-420" and 0600 in
// "-384". Two calls with one mode in the same process therefore share a path, and the later text
// replaces the earlier. The caller removes the file.
std::string tempFile(const std::string& text, mode_t mode) {
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("velmora-demo-test-" + std::to_string(getpid()) + "-" + std::to_string(mode)))
            .string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // mode changes and before a child reads it.
    std::ofstream(path) << text << "\n";
    // Set explicitly because the mode of a newly created file depends on the umask.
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
        auto child = demo(c.args, "");
        ASSERT_TRUE(child.started());
        // Exit code 2 stands for a refused configuration; an address in use ends with 1 instead.
        EXPECT_EQ(child.wait(), 2) << c.why;
        const std::string err = child.err();
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.why << ": " << err;
    }
    std::filesystem::remove(open);
}

TEST(VelmoraDemoProcess, ServesAndStopsCleanlyOnSigterm) {
    const std::string file = tempFile(test::kCredentials.password, 0600);
    for (int sig : {SIGTERM, SIGINT}) {
        // Port 0 lets the system pick a free port, which the test then has to read from the
        // banner.
        auto child = demo({"--listen", "127.0.0.1:0", "--password-file", file, "--seed", "4"}, "");
        ASSERT_TRUE(child.started());
        const std::regex listening(R"(escutando em http://127\.0\.0\.1:(\d+))");
        // Kept in a named string because the match results below hold iterators into it.
        const std::string banner = child.waitForOutput(listening);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(banner, m, listening)) << banner;

        httplib::Client client("127.0.0.1", std::stoi(m[1]));
        // The path sent ends in a double slash, while the digest is signed for "/" alone.
        auto r = client.Get(std::string(kBasePath) + "//",
                            {{"Authorization", test::moduleDigest("GET", "/")}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);

        // The request's log line is written after its answer: wait for it
        // before the signal, or a busy machine may stop the service first.
        const std::string logged =
            child.waitForOutput(std::regex("GET " + std::string(kBasePath) + "// 200"));
        EXPECT_NE(logged.find("GET " + std::string(kBasePath) + "// 200"), std::string::npos)
            << logged;

        EXPECT_EQ(child.stop(sig), 0);
        const std::string rest = child.err();
        EXPECT_NE(rest.find("encerrando"), std::string::npos) << rest;
    }
    std::filesystem::remove(file);
}

TEST(VelmoraDemoProcess, RefusesAnAddressInUseWithExitOne) {
    const std::string file = tempFile(test::kCredentials.password, 0600);
    // This child has to stay alive until the second one has ended, since it is what holds the
    // port.
    auto first = demo({"--listen", "127.0.0.1:0", "--password-file", file}, "");
    const std::regex listening(R"(escutando em http://127\.0\.0\.1:(\d+))");
    const std::string banner = first.waitForOutput(listening);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(banner, m, listening)) << banner;
    const std::string address = "127.0.0.1:" + m[1].str();

    auto second = demo({"--listen", address, "--password-file", file}, "");
    EXPECT_EQ(second.wait(), 1);
    const std::string err = second.err();
    // The whole error output is compared, so the second program may print nothing besides this one
    // line.
    EXPECT_EQ(err, "velmora-demo: " + address + " já está em uso por outro programa\n");
    std::filesystem::remove(file);
}

} // namespace
