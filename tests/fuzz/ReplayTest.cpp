// Replays every seed and every input that once broke a target, so the
// normal and sanitized suites keep what fuzzing found.

#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The name serves as folder name and as test name suffix, so it must stay within letters, digits
// and underscores.
struct Target {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

constexpr Target kTargets[] = {
    {"reply", lumeto::fuzz::replyReading},   {"view", lumeto::fuzz::viewReload},
    {"detail", lumeto::fuzz::detailLoading}, {"filter", lumeto::fuzz::filterLanguage},
    {"config", lumeto::fuzz::siteConfig},    {"peer", lumeto::fuzz::filterPeer},
};

// Collects the files directly inside the target's two folders. A folder that does not exist is
// skipped, so a target needs no regressions.
std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(LUMETO_FUZZ_DIR) / folder / target;
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                if (e.is_regular_file())
                    files.push_back(e.path());
    }
    return files;
}

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, EverySeedAndFoundInputRunsClean) {
    const auto files = inputsOf(GetParam().name);
    // Without this, a wrong path or an empty folder would let the test pass having run nothing.
    ASSERT_FALSE(files.empty()) << "no seeds for " << GetParam().name;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        // Binary mode and stream iterators keep each byte as stored, including newlines and zeros.
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A broken invariant aborts the whole test process, so this comparison only sees targets
        // that returned.
        EXPECT_EQ(GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
