#pragma once

#include <cstdlib>
#ifdef _WIN32
#include <io.h>
#endif
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lumeto::testing {

// A fresh folder of its own under /tmp (Windows: the temporary folder),
// "lumeto-NAME-XXXXXX", removed with
// everything in it when it goes.
class TempDir {
public:
    explicit TempDir(const std::string& name = "test") {
#ifdef _WIN32
        // No mkdtemp: a unique name, then a folder that must be new.
        std::string pattern = "lumeto-" + name + "-XXXXXX";
        if (::_mktemp_s(pattern.data(), pattern.size() + 1) != 0 ||
            !std::filesystem::create_directory(std::filesystem::temp_directory_path() / pattern))
            throw std::runtime_error("mkdtemp " + pattern);
        path_ = std::filesystem::temp_directory_path() / pattern;
#else
        std::string pattern = "/tmp/lumeto-" + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp " + pattern);
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

} // namespace lumeto::testing
