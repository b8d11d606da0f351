// Exports and saved files whose write fails (the disk fills up, the folder
// is read-only): the user is told, no partial file is left, and a file that
// was there keeps its contents.

#include "platform/report/PageExport.h"
#include "platform/report/PageFile.h"
#include "report/TrialBalanceExports.h"
#include "report/TrialBalanceTemplate.h"
#include "tests/faults/RawServer.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"
#include "tests/tools/lumeto/DemoSite.h"
#include "velmora/Velmora.DB.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lumeto::testing {
namespace {

namespace fs = std::filesystem;
namespace rep = lumeto::reporting;
using ::testing::HasSubstr;

constexpr const char* kOld = "conteúdo anterior\n";
constexpr rlim_t kLimit = 4096; // far below any export of the balance

using ::lumeto::testing::ensureApplication;

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs f with files limited to kLimit bytes, as a full disk would cut them.
// Past the limit a write fails with EFBIG instead of killing the process.
std::string withFullDisk(const std::function<void()>& f) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = kLimit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        f();
    } catch (const std::exception& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    return message;
}

struct Writer {
    const char* what;
    const char* file;
    std::function<void(const std::string& path)> write;
};

TEST(FailingWrites, AFullDiskLeavesNoPartialFileAndKeepsTheOldOne) {
    ensureApplication();
    rep::ReportTemplate report = lumeto::report::frxReport1Template();
    const rep::PreparedPage& page = report.prepare();
    const rep::ExportFilters filters = lumeto::report::trialBalanceExportFilters();

    RawServer service([](Peer& p) {
        p.send(Peer::answer(200, "{\"success\":false,\"message\":\"" +
                                     std::string(3 * kLimit, 'x') + "\"}"));
    });
    velmora::TDB db(service.url("/velmora/v2/dornave"), "admin", "segredo", "Velmora");
    db.Get("balancete/2019-3-15", true);
    ASSERT_GT(db.LastMessage().size(), 2 * kLimit);

    const auto exporting = [&](rep::ExportFormat f) {
        return [&, f](const std::string& path) {
            rep::exportPage(page, filters, f, "Balancete", path);
        };
    };
    const std::vector<Writer> writers = {
        {"PDF", "b.pdf", exporting(rep::ExportFormat::Pdf)},
        {"XLSX", "b.xlsx", exporting(rep::ExportFormat::Xlsx)},
        {"HTML", "b.html", exporting(rep::ExportFormat::Html)},
        {"XML", "b.xml", exporting(rep::ExportFormat::Xml)},
        {"JPEG", "b.jpg", exporting(rep::ExportFormat::Jpeg)},
        {"saved page", "b.fp3", [&](const std::string& path) { rep::savePage(page, path); }},
        {"saved reply", "resposta.txt", [&](const std::string& path) { db.SaveToFile(path); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const lumeto::testing::TempDir temp("write");
        const fs::path& dir = temp.path();
        const fs::path target = dir / w.file;

        // A new file: nothing is left behind.
        const std::string fresh = withFullDisk([&] { w.write(target.string()); });
        EXPECT_THAT(fresh, HasSubstr("Não foi possível"));
        EXPECT_THAT(fresh, HasSubstr(target.string()));
        EXPECT_TRUE(entries(dir).empty()) << entries(dir).front();

        // An existing file: it stays as it was.
        std::ofstream(target) << kOld;
        const std::string replacing = withFullDisk([&] { w.write(target.string()); });
        EXPECT_THAT(replacing, HasSubstr("Não foi possível"));
        EXPECT_EQ(slurp(target), kOld);
        EXPECT_EQ(entries(dir), std::vector<std::string>{w.file});

        // With room on the disk the same write succeeds.
        w.write(target.string());
        EXPECT_GT(fs::file_size(target), kLimit);
        EXPECT_EQ(entries(dir), std::vector<std::string>{w.file});
    }
}

// lumeto run in a child that is denied the folder (as an unprivileged user
// when the tests run as root, since root writes anywhere) or limited in
// file size.
struct Denied {
    bool asNobody = false;
    bool fullDisk = false;
};

LumetoRun runDenied(const std::vector<std::string>& words, const DemoSite& site, Denied how) {
    std::vector<std::string> args = words;
    args.insert(args.begin(), LUMETO_BIN);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"LUMETO_LOCALE=pt_BR",
                                    "QT_QPA_PLATFORM=offscreen",
                                    "PATH=/usr/bin:/bin",
                                    "HOME=" + site.dir().string(),
                                    "LUMETO_RECORD_STORE=0",
                                    "KRV_INI=" + (site.dir() / "KRV.ini").string(),
                                    std::string("VELMORA_PASSWORD=") + DemoSite::kPassword};
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path out =
        fs::temp_directory_path() / ("lumeto-denied-out-" + std::to_string(::getpid()));
    const fs::path err =
        fs::temp_directory_path() / ("lumeto-denied-err-" + std::to_string(::getpid()));
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool drop = how.asNobody && ::geteuid() == 0;
    // The build tree may sit in a folder only its owner can enter (a fresh
    // clone under mktemp -d): the unprivileged child runs a copy kept in the
    // site's open folder.
    std::string bin = LUMETO_BIN;
    if (drop) {
        const fs::path copy = site.dir() / "lumeto";
        if (!fs::exists(copy))
            fs::copy_file(LUMETO_BIN, copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        bin = copy.string();
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;

    LumetoRun r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        if (::chdir(site.dir().c_str()) != 0)
            ::_exit(126);
        if (how.fullDisk) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (drop && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execve(bin.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(errFd);
    int st = 0;
    if (pid > 0 && ::waitpid(pid, &st, 0) == pid)
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

TEST(FailingWrites, TheToolSaysWhyAnExportFailedAndLeavesNothingBehind) {
    DemoSite site("127.0.0.143", true);
    // The unprivileged child must reach the site's settings.
    fs::permissions(site.dir(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path locked = site.dir() / "somente-leitura";
    fs::create_directory(locked);
    const fs::path open = site.dir() / "livre";
    fs::create_directory(open);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    fs::permissions(open, fs::perms::all);

    for (const char* format : {"pdf", "xlsx", "html", "xml", "jpeg"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("b.") + format;
        const LumetoRun readOnly = runDenied(
            {"export", "--date", "2019-3-15", "--format", format, "-o", (locked / file).string()},
            site, {.asNobody = true});
        EXPECT_NE(readOnly.status, 0) << readOnly.out;
        EXPECT_THAT(readOnly.err, HasSubstr("Não foi possível"));
        EXPECT_THAT(readOnly.err, HasSubstr((locked / file).string()));
        EXPECT_TRUE(entries(locked).empty());

        const LumetoRun full = runDenied(
            {"export", "--date", "2019-3-15", "--format", format, "-o", (open / file).string()},
            site, {.asNobody = true, .fullDisk = true});
        EXPECT_NE(full.status, 0) << full.out;
        EXPECT_THAT(full.err, HasSubstr("Não foi possível"));
        // Our one line, none of a library's own.
        EXPECT_THAT(full.err, ::testing::StartsWith("lumeto: ")) << full.err;
        EXPECT_THAT(full.err, ::testing::Not(HasSubstr("[ERROR]"))) << full.err;
        EXPECT_TRUE(entries(open).empty()) << entries(open).front();
    }
}

} // namespace
} // namespace lumeto::testing
