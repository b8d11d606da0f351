#include "platform/file/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using lumeto::file::writeAtomically;
using lumeto::file::WriteError;
using ::testing::HasSubstr;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder for one test, removed with what it holds.
struct Folder {
    fs::path path = fs::temp_directory_path() /
                    ("lumeto-atomic-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {}));
    }
};

TEST(AtomicFile, WritesWholeWithTheProcessPermissionsAndLeavesTheUmaskAlone) {
    Folder dir;
    const std::string file = (dir.path / "a.txt").string();
    const mode_t before = ::umask(027);
    writeAtomically(file, std::string_view("primeiro"));
    writeAtomically(file, [](const std::string& temp) { std::ofstream(temp) << "segundo"; });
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

} // namespace
