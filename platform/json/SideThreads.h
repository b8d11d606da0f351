#pragma once

// Inside the JSON library only: threads that read parts of a large text
// beside the caller's thread, each part handed back in the order the
// caller needs them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace lumeto::json {

// Where a text may be cut between two rows of an array: the first '}' from
// `from` on that ',' and '{' follow. end (0 when the text ends first) is just
// after the '}', next at the '{'. A cut found inside a string is no cut at
// all: whoever reads from next must find that out.
struct RowCut {
    std::size_t end = 0;
    std::size_t next = 0;
};

inline RowCut rowCutFrom(std::string_view t, std::size_t from) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const std::size_t n = t.size();
    for (std::size_t k = from; k < n && (k = t.find('}', k)) < n; ++k) {
        std::size_t comma = k + 1;
        while (comma < n && space(t[comma]))
            ++comma;
        if (comma >= n)
            break;
        if (t[comma] != ',')
            continue;
        std::size_t brace = comma + 1;
        while (brace < n && space(t[brace]))
            ++brace;
        if (brace >= n)
            break;
        if (t[brace] == '{')
            return {k + 1, brace};
    }
    return {};
}

class SideThreads {
public:
    struct Job {
        virtual ~Job() = default;
        virtual void run() = 0; // must not throw
        bool done = true;
    };

    // Throws std::system_error when the threads cannot be had.
    explicit SideThreads(std::size_t threads);
    ~SideThreads();
    SideThreads(const SideThreads&) = delete;
    SideThreads& operator=(const SideThreads&) = delete;

    void start(Job& job);
    void waitFor(Job& job);

    // Threads to use: asked, or with -1 what the processor spares beside
    // the caller's and the whole-text check's threads (none below 4 cores).
    static std::size_t spare(int asked);

private:
    void work();
    void stop();

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    bool quit_ = false;
};

} // namespace lumeto::json
