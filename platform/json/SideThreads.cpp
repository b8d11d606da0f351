/*
 * Runs queued jobs on a fixed set of threads. One mutex guards the queue, the quit flag and each
 * job's done flag; start wakes a worker, and waitFor sleeps until that job is done. The queue
 * holds plain pointers, so a job must outlive its run.
 */
#include "platform/json/SideThreads.h"

#include <algorithm>

namespace lumeto::json {

SideThreads::SideThreads(std::size_t threads) {
    try {
        for (std::size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program.
        stop();
        throw;
    }
}

SideThreads::~SideThreads() {
    stop();
}

void SideThreads::stop() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable())
            t.join();
}

void SideThreads::work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return quit_ || !queue_.empty(); });
        // Quitting comes before queued work: jobs not yet taken are dropped, so wait for them
        // before destruction.
        if (quit_)
            return;
        Job* job = queue_.front();
        queue_.pop_front();
        // Unlocked during the run so that other workers can take jobs.
        hold.unlock();
        job->run();
        hold.lock();
        job->done = true;
        finished_.notify_all();
    }
}

void SideThreads::start(Job& job) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        job.done = false;
        queue_.push_back(&job);
    }
    wake_.notify_one();
}

void SideThreads::waitFor(Job& job) {
    std::unique_lock<std::mutex> hold(lock_);
    finished_.wait(hold, [&] { return job.done; });
}

std::size_t SideThreads::spare(int asked) {
    if (asked >= 0)
        return static_cast<std::size_t>(asked);
    const unsigned cores = std::thread::hardware_concurrency();
    // 4 cores give 2 threads, 5 or more give 3; the test also keeps the unsigned subtraction from
    // wrapping.
    return cores >= 4 ? std::min<std::size_t>(3, cores - 2) : 0;
}

} // namespace lumeto::json
