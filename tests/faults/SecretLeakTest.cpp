// The service password reaches the wire only inside the Digest response (or
// the Basic value when asked for): never standard output or error of the
// tools, the client's LastMessage, a saved reply or an exported report.

#include "platform/crypto/Digest.h"
#include "platform/ini/IniFile.h"
#include "platform/secret/Secret.h"
#include "site/SiteConfig.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "tests/tools/lumeto/DemoSite.h"
#include "velmora/Velmora.DB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace lumeto::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPassword = DemoSite::kPassword;

// The forms in which a password could leak: itself and the Basic value.
std::vector<std::string> secretForms(const std::string& password) {
    // Basic authorization is the base64 of user, colon and password, so this form matches only for
    // the user "admin", the one these tests sign in with. Base64 hides the plain text from a
    // simple search, hence the second form.
    return {password, crypto::base64Encode("admin:" + password)};
}

// Pass the password that was really in use: a search for the default one would prove nothing about
// a client that signed in with another. The text in where names the source in a failure.
void expectNoSecret(const std::string& text, const std::string& where,
                    const std::string& password = kPassword) {
    for (const auto& form : secretForms(password))
        EXPECT_THAT(text, Not(HasSubstr(form))) << where;
}

// The text a reader of the file sees: a PDF's text, every part of a
// workbook, the bytes of anything else.
std::string readable(const fs::path& file) {
    // A workbook is a zip archive and a PDF usually compresses its text, so a search of their raw
    // bytes could miss a password that a reader would see.
    const std::string ext = file.extension().string();
    if (ext == ".pdf")
        return commandOutput("pdftotext '" + file.string() + "' -");
    if (ext == ".xlsx")
        return commandOutput("unzip -p '" + file.string() + "'");
    return slurp(file);
}

// Despite the name, the mode is the caller's choice; 0600 is only the default. An existing file of
// that name is overwritten. The stream is a temporary, closed at the end of its statement, and
// chmod sets the exact bits whatever the umask left at creation.
fs::path ownerOnlyFile(const fs::path& dir, const std::string& name, const std::string& text,
                       mode_t mode = 0600) {
    fs::path p = dir / name;
    std::ofstream(p) << text << "\n";
    ::chmod(p.c_str(), mode);
    return p;
}

// velmora-demo as a child process with a bare environment, stopped by SIGTERM.
class DemoProcess {
public:
    explicit DemoProcess(std::vector<std::string> args)
        : child_(DEMO_BIN, std::move(args), {"LUMETO_LOCALE=pt_BR", "PATH=/usr/bin:/bin"}) {}

    // The base URL the banner names, once it is printed; empty when it never is.
    std::string waitForUrl() {
        // The words matched are Portuguese, which is why the constructor pins the locale. The
        // group captures the whole URL, port included, because the tests listen on port 0 and can
        // learn the real port only from this line.
        const std::regex banner(R"(escutando em (http://[0-9.]+:\d+/velmora/v2/dornave))");
        const std::string all = child_.waitForOutput(banner);
        std::smatch m;
        // The output is searched again because waitForOutput hands back text, not the match. Text
        // without the banner gives an empty string, which callers must check before using it as a
        // URL.
        return std::regex_search(all, m, banner) ? std::string(m[1]) : std::string();
    }
    // Waits for it to end by itself; its exit status, or -1 when it had to be stopped.
    int wait(std::chrono::milliseconds within) { return child_.waitFor(within); }
    // Stops it; the exit status, or -1.
    int stop() { return child_.stop(); }
    std::string output() const { return child_.output(); }

private:
    lumeto::testing::ChildProcess child_;
};

TEST(Secrets, ThePasswordAppearsInNoOutputReplySavedFileOrExport) {
    // This test and the next use the same port, 8002, but different loopback addresses, so their
    // services do not compete for one socket.
    DemoSite site("127.0.0.141", true);
    const std::string url = "http://127.0.0.141:8002/velmora/v2/dornave";
    const std::string route = "balancete/detalhamento/balfaturamento/arvela/2019-3-1/2019-3-2";

    // Every command of the tool, also with Basic authorization and with the
    // service refusing the credentials.
    const std::vector<std::vector<std::string>> runs = {
        {"ping", "--url", url},
        {"get", "balancete/2019-3-15", "--url", url},
        {"get", "balancete/2019-3-15", "--url", url, "--basic"},
        {"get", route, "--url", url, "--options"},
        {"board", "--date", "2019-3-15", "--store", "arvela"},
        {"detail", "BalFaturamento", "--store", "arvela", "--from", "2019-3-1", "--to", "2019-3-2",
         "--url", url},
        {"drill", "Label106", "--date", "2019-3-15", "--store", "arvela"},
        {"export", "--date", "2019-3-15", "--format", "pdf", "-o", "b.pdf"},
        {"export", "--date", "2019-3-15", "--format", "xlsx", "-o", "b.xlsx"},
        {"export", "--date", "2019-3-15", "--format", "html", "-o", "b.html"},
        {"export", "--date", "2019-3-15", "--format", "xml", "-o", "b.xml"},
        {"export", "--date", "2019-3-15", "--compare", "2019-3-14", "--format", "jpeg", "-o",
         "b.jpg"},
        {"get", "balancete/2019-3-15", "--url", url, "--password"},
        {"nada"},
    };
    // Exit statuses are not checked, so commands that fail are searched like those that succeed;
    // error messages are a likely place for a leak.
    for (const auto& words : runs) {
        const LumetoRun r = site.run(words);
        // Names the run by its first two words, so a failure reads for example "get
        // balancete/2019-3-15: stderr".
        const std::string what = words[0] + (words.size() > 1 ? " " + words[1] : "");
        expectNoSecret(r.out, what + ": stdout");
        expectNoSecret(r.err, what + ": stderr");
    }
    // The export commands gave bare file names, which are expected in the site's directory. The
    // list must follow the -o names above, or a new export would go unsearched.
    for (const char* name : {"b.pdf", "b.xlsx", "b.html", "b.xml", "b.jpg"}) {
        const fs::path file = site.dir() / name;
        ASSERT_TRUE(fs::exists(file)) << name;
        // An empty extraction would pass the search without proving anything, so the text must
        // first be shown to exist.
        const std::string text = readable(file);
        EXPECT_FALSE(text.empty()) << name;
        expectNoSecret(text, name);
    }
    // The demo's own log of those requests.
    expectNoSecret(site.log(), "velmora-demo log");
}

TEST(Secrets, NeitherLastMessageNorTheSavedReplyHoldsIt) {
    DemoSite site("127.0.0.142", true);
    const std::string url = "http://127.0.0.142:8002/velmora/v2/dornave";
    // Four rounds: Digest and Basic, each with the right and with a wrong password. The wrong one
    // matters because a refusal takes the error paths, where a message might quote the
    // credentials.
    for (const bool basic : {false, true}) {
        for (const std::string& password : {std::string(kPassword), std::string("senha-errada")}) {
            SCOPED_TRACE(std::string(basic ? "Basic, " : "Digest, ") + password);
            // A new client for each round, so that LastMessage cannot come from the round before.
            velmora::TDB db(url, "admin", password, "Velmora");
            db.BasicAuthorization = basic;
            std::string errors;
            db.OnError = [&](velmora::TDB&, const std::string& c, const std::string& m) {
                errors += c + ": " + m + "\n";
            };
            db.Get("balancete/2019-3-15", true);
            // Guards the next check, which an empty message would pass trivially.
            EXPECT_FALSE(db.LastMessage().empty());
            expectNoSecret(db.LastMessage(), "LastMessage", password);
            expectNoSecret(errors, "OnError", password);
            // The same file serves all four rounds, and each search is for that round's own
            // password.
            const fs::path saved = site.dir() / "resposta.txt";
            db.SaveToFile(saved.string());
            expectNoSecret(slurp(saved), "SaveToFile", password);
        }
    }
}

TEST(Secrets, TheDemoServicePrintsNeitherItsPasswordNorTheClients) {
    const lumeto::testing::TempDir temp("secret");
    const fs::path& dir = temp.path();
    const fs::path file = ownerOnlyFile(dir, "senha", kPassword);
    {
        // Port 0 avoids a clash with other tests; the address is then taken from the banner.
        DemoProcess demo({"--listen", "127.0.0.1:0", "--password-file", file.string()});
        const std::string url = demo.waitForUrl();
        ASSERT_FALSE(url.empty()) << demo.output();
        for (const bool basic : {false, true})
            for (const std::string& password : {std::string(kPassword), std::string("outra")}) {
                velmora::TDB db(url, "admin", password, "Velmora");
                db.BasicAuthorization = basic;
                db.Get("balancete/2019-3-15", true);
                expectNoSecret(db.LastMessage(), "LastMessage", password);
            }
        // Stopped before its output is read, so that the text includes what it prints while
        // shutting down. A zero status means that the stop signal led to a normal exit.
        EXPECT_EQ(demo.stop(), 0);
        const std::string out = demo.output();
        // Shows that the requests were logged at all; without it, a silent service would pass the
        // two searches below.
        EXPECT_THAT(out, HasSubstr("GET /velmora/v2/dornave/balancete/2019-3-15"));
        expectNoSecret(out, "velmora-demo output");
        // Clients also signed in with "outra", which the service refuses and must not print
        // either.
        expectNoSecret(out, "velmora-demo output", "outra");
    }
}

TEST(Secrets, APasswordFileOthersCanReadIsRefusedByEveryReader) {
    const lumeto::testing::TempDir temp("secret");
    const fs::path& dir = temp.path();
    // Each mode grants something beyond the owner: 0640 and 0660 to the group, 0604 to others,
    // 0644 and 0666 to both. The trace prints the mode in decimal, so 0640 shows as 416.
    for (const mode_t mode : {0640, 0604, 0644, 0660, 0666}) {
        SCOPED_TRACE(mode);
        const fs::path file = ownerOnlyFile(dir, "senha", kPassword, mode);

        // The module, through the site's PasswordFile setting.
        const auto config = site::readSiteConfig(
            ini::IniFile::fromText("[Lumeto_Win]\nPasswordFile=" + file.string() + "\n"),
            [](const char*) { return std::optional<std::string>(); });
        // Getting past the call is the failure. Only SecretError is caught, so an exception of
        // another type fails the test as well.
        try {
            site::servicePassword(config);
            ADD_FAILURE() << "the module read a file others can read";
        } catch (const secret::SecretError& e) {
            // The message has to name the file, so that the user knows which one to correct, but
            // must not quote what is in it.
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
            expectNoSecret(e.what(), "the module's message");
        }

        // The tool.
        LumetoEnv env;
        env.workDir = dir;
        // The outcome must be the refusal of the file, not a failed connection: the checks below
        // want status 2 and the file's path in the error text.
        const LumetoRun r = runLumeto({"ping", "--url", "http://127.0.0.1:1/velmora/v2/dornave",
                                       "--password-file", file.string()},
                                      env);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_THAT(r.err, HasSubstr(file.string()));
        expectNoSecret(r.out + r.err, "lumeto");

        // The demo service.
        DemoProcess demo({"--listen", "127.0.0.1:0", "--password-file", file.string()});
        // The demo has to end by itself. Had it accepted the file it would go on serving, wait
        // would stop it and return -1, and the comparison would fail.
        EXPECT_EQ(demo.wait(60s), 2);
        EXPECT_THAT(demo.output(), HasSubstr(file.string()));
        expectNoSecret(demo.output(), "velmora-demo");
    }
}

} // namespace
} // namespace lumeto::testing
