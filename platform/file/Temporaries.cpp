/*
 * Names the temporary files, clears away those left by interrupted runs, and records the live ones
 * so that they are removed on a signal or at exit. temporaryName puts the process number into the
 * name, and removeStaleTemporaries reads it back through ownerOf to judge whether the maker still
 * runs. HeldTemporary claims a slot in a fixed table shared by the whole process, which removeHeld
 * walks without locks. The name format is thus a contract between temporaryName and ownerOf:
 * change both together.
 */
#include "platform/file/Temporaries.h"

#include "platform/fs/FilePaths.h"

#ifdef _WIN32
#include <windows.h>

#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lumeto::file {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSuffix = ".lumeto-tmp";

long currentProcess() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// False only when the process surely is gone; a process of that number that
// we may not signal, or a number taken again, counts as alive.
bool processAlive(long pid) {
    if (pid <= 0)
        return false;
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // OpenProcess reports ERROR_INVALID_PARAMETER for a number no process has; another error, such
    // as denied access, still means alive.
    if (!h)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
#else
    // Signal 0 delivers nothing and only checks that the process exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

stdfs::path utf8Path(const std::string& s) {
    // Going through u8string makes the path read as UTF-8 on Windows too, where a plain
    // std::string would be taken in the system's code page.
    return stdfs::path(std::u8string(s.begin(), s.end()));
}

bool allHex(std::string_view s) {
    return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The process that made one of our temporaries, from its name (for any
// target in the folder); 0 for an earlier version's temporary for base; -1
// for a name that is not ours.
long ownerOf(std::string_view name, std::string_view base) {
    if (!name.starts_with('.'))
        return -1;
    if (!name.ends_with(kSuffix)) {
        const std::string prefix = "." + std::string(base) + ".";
        return name.size() == prefix.size() + 12 && name.starts_with(prefix) &&
                       allHex(name.substr(prefix.size()))
                   ? 0
                   : -1;
    }
    name.remove_suffix(std::strlen(kSuffix));
    // The last dot is the one before the process number, since the base may hold dots itself:
    // ".a.txt.1234-0123456789ab" leaves "1234-0123456789ab", where the dash is at 4 and 17 - 4 is
    // the required 13.
    const auto dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos)
        return -1;
    name.remove_prefix(dot + 1);
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 10 || name.size() - dash != 13 ||
        !allHex(name.substr(dash + 1)))
        return -1;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return -1;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// The live temporaries, where a signal handler can read them without locks.
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;
std::array<std::array<char, kPathBytes>, kSlots> gPaths{};
std::array<std::atomic<int>, kSlots> gState{}; // 0 free, 1 being filled, 2 held

void removeHeld() {
    // State 1 is skipped because its path may be only half copied.
    for (int i = 0; i < kSlots; ++i)
        if (gState[i].load() == 2) {
#ifdef _WIN32
            fs::removeFile(gPaths[i].data());
#else
            ::unlink(gPaths[i].data()); // async-signal-safe
#endif
        }
}

#ifndef _WIN32
// With the default action restored, raising the signal again ends the process by that very signal,
// which its parent can then see.
void onSignal(int sig) {
    removeHeld(); // unlink is async-signal-safe
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}
#endif

} // namespace

std::string temporaryName(const std::string& folder, const std::string& base,
                          std::uint64_t random) {
    char tail[48];
    // The mask keeps 48 bits, so the number never exceeds the twelve digits ownerOf expects; the
    // zero padding fills up smaller ones.
    std::snprintf(tail, sizeof tail, ".%ld-%012llx", currentProcess(),
                  static_cast<unsigned long long>(random & 0xffffffffffffULL));
    return folder + "." + base + tail + kSuffix;
}

void removeStaleTemporaries(const std::string& folder, const std::string& base) {
    std::error_code ec;
    const stdfs::path dir = utf8Path(folder.empty() ? "." : folder);
    // A folder that cannot be read sets ec, and the loop then does not run: cleaning up is best
    // effort and reports nothing.
    stdfs::directory_iterator it(dir, ec), end;
    const auto now = stdfs::file_time_type::clock::now();
    for (; !ec && it != end; it.increment(ec)) {
        const std::u8string name8 = it->path().filename().u8string();
        const std::string name(name8.begin(), name8.end());
        const long owner = ownerOf(name, base);
        // This process's own temporaries may belong to a write still in progress.
        if (owner < 0 || owner == currentProcess())
            continue;
        std::error_code timeError;
        const auto touched = stdfs::last_write_time(it->path(), timeError);
        if (timeError || !it->is_regular_file(timeError))
            continue;
        // Idle for two hours, a file with owner 0 goes and one whose process lives stays. A dead
        // process's file goes after ten minutes, and after a day the owner no longer matters, as
        // its number may have been taken again.
        const auto idle = now - touched;
        const bool stale =
            owner == 0 ? idle > 1h : idle > 24h || (idle > 10min && !processAlive(owner));
        if (stale)
            stdfs::remove(it->path(), timeError);
    }
}

// A path too long for a slot, or one that finds all slots taken, simply goes unrecorded; the
// caller is not told.
HeldTemporary::HeldTemporary(const std::string& path) {
    if (path.size() >= kPathBytes)
        return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        // Moving from 0 to 1 claims the slot against other threads; 2 is stored only after the
        // copy, so removeHeld never reads an unfinished path.
        if (gState[i].compare_exchange_strong(expected, 1)) {
            std::memcpy(gPaths[i].data(), path.c_str(), path.size() + 1);
            gState[i].store(2);
            slot_ = i;
            // The static registers removeHeld once, for exits through std::exit, which runs no
            // destructors of local objects.
            static const bool atExit = std::atexit(removeHeld) == 0;
            (void)atExit;
            return;
        }
    }
}

// Frees the slot only; removing or renaming the file is the owner's task and must come first.
HeldTemporary::~HeldTemporary() {
    if (slot_ >= 0)
        gState[slot_].store(0);
}

void removeTemporariesOnSignals() {
#ifndef _WIN32
    // SIGKILL cannot be caught, so a file it leaves behind waits for removeStaleTemporaries.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
#endif
}

} // namespace lumeto::file
