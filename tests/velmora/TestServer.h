#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeto::testing {

// One request as the server saw it.
struct RecordedRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string requestLine() const { return method + " " + target + " " + version; }
    // Value of the first header of that name, ignoring case; empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

// What the server answers.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Accept the request and never answer, until release() or the server stops.
    bool hold = false;

    static Reply json(std::string body, int status = 200) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static Reply redirect(std::string location, int status = 302) {
        Reply r;
        r.status = status;
        r.contentType = "text/plain";
        r.headers.emplace_back("Location", std::move(location));
        return r;
    }
    static Reply never() {
        Reply r;
        r.hold = true;
        return r;
    }
};

// An HTTP server on a loopback address and an ephemeral port, for tests of
// the service client. It records every request and answers each method with
// the reply set for its target (path and query), else the default reply, else
// what the handler returns. Started by the constructor, stopped by the
// destructor.
class TestServer {
public:
    explicit TestServer(std::string host = "127.0.0.1");
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    const std::string& host() const;
    // "http://host:port" followed by path.
    std::string url(std::string_view path = "") const;

    void reply(Reply r);                            // for every target without its own
    void route(const std::string& target, Reply r); // for one target
    void handle(std::function<Reply(const RecordedRequest&)> handler);
    // Lets held requests go (they end without an answer).
    void release();

    std::vector<RecordedRequest> requests() const;
    RecordedRequest last() const; // the latest request; empty when none came
    std::size_t count() const;
    // Waits until at least n requests came, up to the given time.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds within) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumeto::testing
