/*
 * Runs an HTTP server inside the test process that records each request and answers it from
 * prepared replies. The constructor returns once the server is running on its own thread; requests
 * then arrive on server threads, which record them, choose an answer and, for a held reply, wait
 * until released. Test and server threads share the recorded requests, the prepared replies and
 * the release flag under one mutex, with one condition variable for both kinds of waiting.
 */
#include "tests/velmora/TestServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace lumeto::testing {

namespace {
bool iequals(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a has; the
    // casts keep negative char values out of tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name))
            return v;
    return {};
}

// Tells a header sent with an empty value from one that was not sent, which header() cannot.
bool RecordedRequest::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return iequals(h.first, name); });
}

struct TestServer::Impl {
    std::string host;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    // Signals both a new request and a release, so notify_all is needed to reach either kind of
    // waiter.
    mutable std::condition_variable changed;
    std::vector<RecordedRequest> requests;
    std::map<std::string, Reply> routes;
    std::optional<Reply> fallback;
    std::function<Reply(const RecordedRequest&)> handler;
    bool released = false;

    void serve(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest rec;
        rec.method = req.method;
        rec.target = req.target;
        rec.version = req.version;
        // httplib adds these four entries to the headers itself; the client did not send them.
        for (const auto& [k, v] : req.headers)
            if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT")
                rec.headers.emplace_back(k, v);
        rec.body = req.body;

        Reply reply;
        {
            std::unique_lock lock(mutex);
            // Recorded before an answer is chosen, so a test can wait for a request that is then
            // held.
            requests.push_back(rec);
            changed.notify_all();
            if (auto it = routes.find(rec.target); it != routes.end())
                reply = it->second;
            else if (fallback)
                reply = *fallback;
            else if (handler) {
                // The handler is copied and called without the lock, so it may use this server's
                // own methods, which lock the same non-recursive mutex.
                auto h = handler;
                lock.unlock();
                reply = h(rec);
            } else
                reply =
                    Reply::json(R"({"success":false,"status":404,"message":"sem resposta"})", 404);
        }
        if (reply.hold) {
            std::unique_lock lock(mutex);
            // The flag is never reset, so after a release later held replies end at once.
            changed.wait(lock, [&] { return released; });
            // Drop the connection without an answer.
            res.status = 500;
            res.set_header("Connection", "close");
            return;
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers)
            res.set_header(k, v);
        res.set_content(reply.body, reply.contentType);
    }
};

TestServer::TestServer(std::string host) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->serve(req, res);
    };
    auto& s = impl_->server;
    s.Get(".*", serve);
    s.Post(".*", serve);
    s.Put(".*", serve);
    s.Patch(".*", serve);
    s.Delete(".*", serve);
    s.Options(".*", serve);
    impl_->port = s.bind_to_any_port(impl_->host);
    if (impl_->port <= 0)
        throw std::runtime_error("test server: cannot bind " + impl_->host);
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Lets a test connect as soon as the constructor returns.
    while (!impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    // Held requests must be woken first, or their threads would keep waiting and the join would
    // not return.
    release();
    impl_->server.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

int TestServer::port() const {
    return impl_->port;
}

const std::string& TestServer::host() const {
    return impl_->host;
}

std::string TestServer::url(std::string_view path) const {
    return "http://" + impl_->host + ":" + std::to_string(impl_->port) + std::string(path);
}

void TestServer::reply(Reply r) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(r);
}

void TestServer::route(const std::string& target, Reply r) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[target] = std::move(r);
}

void TestServer::handle(std::function<Reply(const RecordedRequest&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

void TestServer::release() {
    std::lock_guard lock(impl_->mutex);
    // Set under the lock, or a thread between its check and its sleep could miss the wake-up.
    impl_->released = true;
    impl_->changed.notify_all();
}

std::vector<RecordedRequest> TestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

RecordedRequest TestServer::last() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.empty() ? RecordedRequest{} : impl_->requests.back();
}

std::size_t TestServer::count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

bool TestServer::waitForRequests(std::size_t n, std::chrono::milliseconds within) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, within, [&] { return impl_->requests.size() >= n; });
}

} // namespace lumeto::testing
