/*
 * Drives writeAtomically against real folders and checks what stays on disk: the target's text and
 * permissions, and the entries beside it. Each test works in a Folder of its own, so a count of
 * entries is exactly what the writes left there. Failures come from a throwing generator, a folder
 * in the target's place, a read-only folder and an empty name. Signals go to a forked child,
 * because they end the process that receives them.
 */
#include "platform/file/AtomicFile.h"
#include "platform/file/Temporaries.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumeto::file::writeAtomically;
using lumeto::file::WriteError;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder for one test, removed with what it holds.
struct Folder {
    // The process number and the test's name keep concurrent runs apart. current_test_info() is
    // null outside a running test, so a Folder must be created inside a test body.
    fs::path path = fs::temp_directory_path() /
                    ("lumeto-atomic-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        // An earlier process with the same number may have left this folder behind, and its files
        // would upset the entry counts.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        // A test may have taken away the owner's write permission, without which the entries could
        // not be deleted.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
    std::size_t entries() const {
        // Names that start with a dot are counted too, as the temporaries' names do; "." and ".."
        // are not.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {}));
    }
};

TEST(AtomicFile, WritesWholeWithTheProcessPermissionsAndLeavesTheUmaskAlone) {
    Folder dir;
    const std::string file = (dir.path / "a.txt").string();
    // A new file's usual 0666 less 027 gives the 0640 expected below.
    const mode_t before = ::umask(027);
    writeAtomically(file, std::string_view("primeiro"));
    // The callback form receives the temporary's path and writes it itself. The unnamed stream
    // closes at the end of the statement, so the text is in the file before the callback returns.
    writeAtomically(file, [](const std::string& temp) { std::ofstream(temp) << "segundo"; });
    // The mask can only be read by setting it, so this call reads and restores it at once, ahead
    // of any assertion that could leave the test early.
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, 027u); // nobody changed it, not even for a moment we could see
    EXPECT_EQ(slurp(file), "segundo");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.entries(), 1u); // no temporary file left beside it
}

TEST(AtomicFile, AFailureKeepsTheOldFileAndLeavesNothingBehind) {
    Folder dir;
    const std::string file = (dir.path / "a.txt").string();
    writeAtomically(file, std::string_view("antigo"));

    EXPECT_THROW(writeAtomically(file,
                                 [](const std::string& temp) {
                                     std::ofstream(temp) << "metade";
                                     // The temporary already exists with half its text here, so
                                     // the write has something to clean up.
                                     throw std::runtime_error("o gerador falhou");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(slurp(file), "antigo");
    EXPECT_EQ(dir.entries(), 1u);

    const std::string folder = (dir.path / "pasta").string();
    fs::create_directory(folder);
    try {
        writeAtomically(folder, std::string_view("x"));
        ADD_FAILURE() << "a folder was replaced";
    } catch (const WriteError& e) {
        EXPECT_THAT(e.what(), HasSubstr("já existe uma pasta com esse nome"));
    }
    EXPECT_EQ(dir.entries(), 2u);

    if (::geteuid() != 0) { // root writes anywhere
        // Read and execute stay, so the old file can still be opened below; without write no new
        // entry can be made in the folder.
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        try {
            writeAtomically(file, std::string_view("novo"));
            ADD_FAILURE() << "wrote into a read-only folder";
        } catch (const WriteError& e) {
            EXPECT_THAT(e.what(), HasSubstr("Não foi possível gravar o arquivo \"" + file + "\""));
        }
        EXPECT_EQ(slurp(file), "antigo");
    }
    EXPECT_THROW(writeAtomically("", std::string_view("x")), WriteError);
}

// A process number that surely belongs to no process: a child that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for by now; until then it would keep its number as a zombie.
    return child;
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    // A directory is listed in no particular order, and callers compare the result with a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AtomicFile, TheNextWriteRemovesOnlyOurStaleTemporariesFromTheFolder) {
    Folder dir;
    const std::string gone = std::to_string(endedProcess());
    const std::string alive = "1"; // init never ends
    // The ages lie on both sides of each limit: a temporary of an ended process stays at 2 minutes
    // and goes at 11, one of a running process stays at 2 hours and goes at 25. The older pattern,
    // twelve hexadecimal digits after the target's name, goes at 61 minutes only for the file
    // being written.
    struct Case {
        std::string name;
        std::chrono::minutes idle;
        bool removed;
        const char* why;
    } cases[] = {
        {".f.xlsx." + gone + "-00000000beef.lumeto-tmp", 11min, true, "its process is gone"},
        {".f.xlsx." + gone + "-00000000cafe.lumeto-tmp", 2min, false, "maybe just made"},
        {".f.xlsx." + alive + "-0000000000aa.lumeto-tmp", 120min, false, "its process runs"},
        {".f.xlsx." + alive + "-0000000000bb.lumeto-tmp", 25 * 60min, true, "a day untouched"},
        {".g.csv." + gone + "-0000000000cc.lumeto-tmp", 11min, true, "another file's, too"},
        {".f.xlsx.0123456789ab", 61min, true, "an earlier version's"},
        {".f.xlsx.0123456789ab0", 61min, false, "not that pattern"},
        {".g.csv.0123456789ab", 61min, false, "an earlier version's of another file: unsure"},
        {"f.xlsx.bak", 25 * 60min, false, "the user's own"},
        {".f.xlsx.x-1.lumeto-tmp", 25 * 60min, false, "not our pattern"},
    };
    const auto now = fs::file_time_type::clock::now();
    for (const Case& c : cases) {
        std::ofstream(dir.path / c.name) << "x";
        fs::last_write_time(dir.path / c.name, now - c.idle);
    }
    fs::create_directory(dir.path / (".f.xlsx." + gone + "-0000000000dd.lumeto-tmp"));
    writeAtomically((dir.path / "f.xlsx").string(), std::string_view("novo"));
    for (const Case& c : cases)
        EXPECT_EQ(!fs::exists(dir.path / c.name), c.removed) << c.name << ": " << c.why;
    EXPECT_TRUE(fs::is_directory(dir.path / (".f.xlsx." + gone + "-0000000000dd.lumeto-tmp")));
}

TEST(AtomicFile, ASignalDuringAWriteLeavesTheOldFileAndNothingElse) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Folder dir;
        const std::string file = (dir.path / "a.csv").string();
        writeAtomically(file, std::string_view("antigo"));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Installed in the child alone, so the test process keeps its own signal handling.
            lumeto::file::removeTemporariesOnSignals();
            writeAtomically(file, [&](const std::string& temp) {
                // The temporary is on disk before the byte enters the pipe, so the parent's read
                // returns only when there is a file to remove.
                std::ofstream(temp) << "metade";
                (void)!::write(ready[1], "x", 1);
                // The callback never returns, so the write cannot finish and replace the old file;
                // the signal is what ends the child.
                for (;;)
                    ::pause();
            });
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(names(dir.path).size(), 2u) << "the temporary is there while it writes";
        ::kill(child, sig);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        // Exiting with a code after the cleanup would fail here: the parent must see a death by
        // that same signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "ended as the signal does";
        EXPECT_EQ(names(dir.path), std::vector<std::string>{"a.csv"}) << "signal " << sig;
        EXPECT_EQ(slurp(file), "antigo");
    }
}

} // namespace
