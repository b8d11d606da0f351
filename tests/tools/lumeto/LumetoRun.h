#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace lumeto::testing {

struct LumetoRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The site a child lumeto reads: the variables set here replace the
// caller's, and no other LUMETO_*, KRV_INI or VELMORA_* setting leaks in.
struct LumetoEnv {
    std::map<std::string, std::string> vars;
    std::filesystem::path workDir; // empty: the caller's
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs LUMETO_BIN with the words and waits for it, under the Brazilian settings.
inline LumetoRun runLumeto(std::vector<std::string> words, const LumetoEnv& site) {
    namespace fs = std::filesystem;
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(::gettid());
    const fs::path out = fs::temp_directory_path() / ("lumeto-out-" + tag);
    const fs::path err = fs::temp_directory_path() / ("lumeto-err-" + tag);
    words.insert(words.begin(), LUMETO_BIN);
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("LUMETO_") || v.starts_with("KRV_INI=") || v.starts_with("VELMORA_"))
            continue;
        if (site.vars.contains(std::string(v.substr(0, v.find('=')))))
            continue;
        env.emplace_back(v);
    }
    env.emplace_back("LUMETO_LOCALE=pt_BR");
    for (const auto& [name, value] : site.vars)
        env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!site.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&fa, site.workDir.c_str());
    LumetoRun r;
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

} // namespace lumeto::testing
