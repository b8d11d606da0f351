#pragma once

#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace lumeto::testing {

// The caller's environment without the variables whose names begin with one
// of the prefixes ("LUMETO_", "KRV_INI=").
inline std::vector<std::string>
environmentWithout(std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        bool drop = false;
        for (std::string_view p : prefixes)
            drop = drop || v.starts_with(p);
        if (!drop)
            env.emplace_back(v);
    }
    return env;
}

// A program run as a child process with exactly the environment given, its
// standard output and error written to files of a folder of its own. Killed
// when it goes while still running.
class ChildProcess {
public:
    ChildProcess(const std::string& exe, std::vector<std::string> args,
                 std::vector<std::string> env, const std::filesystem::path& workDir = {}) {
        args.insert(args.begin(), exe);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&fa, 2, errPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (!workDir.empty())
            posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
        if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~ChildProcess() { stop(SIGKILL); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 || status_ != kNotRun; }
    pid_t pid() const { return pid_; }

    // Waits for it to end: its exit status, -1 when a signal ended it.
    int wait() {
        if (pid_ > 0) {
            int st = 0;
            ::waitpid(pid_, &st, 0);
            finish(st);
        }
        return status_;
    }
    // Waits up to `within` for it to end by itself; else stops it and gives -1.
    int waitFor(std::chrono::milliseconds within) {
        using namespace std::chrono_literals;
        for (auto waited = 0ms; pid_ > 0 && waited < within; waited += 10ms) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_)
                return finish(st);
            std::this_thread::sleep_for(10ms);
        }
        if (pid_ <= 0)
            return status_;
        stop();
        return -1;
    }
    // Sends the signal and waits: the exit status, -1 when the signal ended it.
    int stop(int signal = SIGTERM) {
        if (pid_ > 0)
            ::kill(pid_, signal);
        return wait();
    }

    std::string out() const { return read(outPath()); }
    std::string err() const { return read(errPath()); }
    std::string output() const { return out() + err(); }

    // Standard output and error once they hold a match of the pattern, as
    // far as they go then; what there is when `within` passes or it ends first.
    std::string waitForOutput(const std::regex& pattern,
                              std::chrono::milliseconds within = std::chrono::seconds(60)) {
        using namespace std::chrono_literals;
        for (auto waited = 0ms;; waited += 10ms) {
            // Looks without reaping, so wait still tells the status.
            siginfo_t info{};
            const bool running =
                pid_ > 0 && ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == 0;
            const std::string text = output();
            if (std::regex_search(text, pattern) || !running || waited >= within)
                return text;
            std::this_thread::sleep_for(10ms);
        }
    }

private:
    static constexpr int kNotRun = -2;

    int finish(int st) {
        pid_ = -1;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return status_;
    }
    std::string outPath() const { return (dir_ / "out").string(); }
    std::string errPath() const { return (dir_ / "err").string(); }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir dir_{"child"};
    pid_t pid_ = -1;
    int status_ = kNotRun;
};

} // namespace lumeto::testing
