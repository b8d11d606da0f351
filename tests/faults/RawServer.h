#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::testing {

// One accepted connection, handed to the server's script once the request
// (head and announced body) has been read. Every wait ends early when the
// server stops or the client hangs up.
class Peer {
public:
    // The request as it came: request line, headers, blank line, body.
    const std::string& request() const { return request_; }
    // "GET /path HTTP/1.1" -> "/path".
    std::string target() const;
    // Value of the first header of that name, ignoring case; empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;

    // Writes all of it; false once the client is gone.
    bool send(std::string_view bytes);
    // Writes one byte every interval.
    bool trickle(std::string_view bytes, std::chrono::milliseconds interval);
    // Waits, answering nothing, until the client hangs up or the server stops.
    void hold();
    // Ends the connection with a TCP reset instead of an orderly close.
    void reset();

    // A whole HTTP/1.1 answer with a Content-Length of the body's size.
    static std::string answer(int status, std::string_view body,
                              std::string_view contentType = "application/json",
                              std::string_view extraHeaders = {});

private:
    friend class RawServer;
    Peer(int fd, int wake) : fd_(fd), wake_(wake) {}
    bool waitWritable(std::chrono::milliseconds within);
    int fd_;
    int wake_;
    bool reset_ = false;
    std::string request_;
};

// A TCP server on a loopback address and an ephemeral port that runs a script
// over each connection, one connection at a time, so a test can misbehave
// at the byte level (hang, trickle, cut, reset) where an HTTP library would
// not let it. Started by the constructor, stopped by the destructor.
class RawServer {
public:
    using Script = std::function<void(Peer&)>;

    explicit RawServer(Script script, std::string host = "127.0.0.1");
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return port_; }
    const std::string& host() const { return host_; }
    // "http://host:port" followed by path.
    std::string url(std::string_view path = "") const;
    // Heads of the requests read so far (the latest 64).
    std::vector<std::string> requests() const;
    std::size_t count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string host_;
    int port_ = 0;
};

} // namespace lumeto::testing
