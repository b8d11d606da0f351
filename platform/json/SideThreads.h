#pragma once

// Inside the JSON library only: threads that read parts of a large text
// beside the caller's thread, each part handed back in the order the
// caller needs them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lumeto::json {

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
