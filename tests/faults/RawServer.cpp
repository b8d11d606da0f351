/*
 * Runs a small HTTP-speaking TCP server on one background thread that accepts a connection, reads
 * the request, records its head and hands the socket to a test's script, which may answer as badly
 * as it likes. The constructor binds, listens and starts the thread; the destructor signals an
 * eventfd and joins it. That eventfd is passed to each Peer and polled beside the socket, so a
 * stop interrupts a waiting script. Only the recorded heads and the counter are shared with the
 * test's thread, under one mutex. The connection is closed after the script returns, so scripts
 * must not keep the Peer.
 */
#include "tests/faults/RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace lumeto::testing {

namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Waits for fd to become ready for events; false when the wake descriptor
// fired or the time ran out first.
bool waitFor(int fd, short events, int wake, Ms within) {
    // The wake descriptor is checked first, so a stop wins even when fd is ready too. Any revents
    // on fd count, because poll also reports hang-ups and errors that were not asked for; the
    // caller's next recv or send then finds out which it was.
    pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int n = ::poll(fds, 2, static_cast<int>(within.count()));
    if (n <= 0 || (fds[1].revents & POLLIN))
        return false;
    return fds[0].revents != 0;
}

// Reads the request head and as much body as Content-Length announces.
bool readRequest(int fd, int wake, std::string& into) {
    // One deadline covers the whole request, so a client sending a byte now and then cannot
    // stretch it beyond five seconds.
    const auto deadline = SteadyClock::now() + Ms(5000);
    std::size_t headEnd = std::string::npos;
    std::size_t want = 0;
    char buf[4096];
    while (true) {
        if (headEnd == std::string::npos) {
            headEnd = into.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                headEnd += 4;
                const std::string head = into.substr(0, headEnd);
                std::size_t at = 0;
                // Starting at the first CRLF skips the request line. A line without a colon of its
                // own, such as the closing blank one, finds a colon beyond eol or none and is
                // passed over.
                while ((at = head.find("\r\n", at)) != std::string::npos) {
                    at += 2;
                    const std::size_t colon = head.find(':', at);
                    const std::size_t eol = head.find("\r\n", at);
                    if (colon == std::string::npos || colon > eol)
                        continue;
                    if (iequals(head.substr(at, colon - at), "Content-Length"))
                        want = std::stoul(head.substr(colon + 1, eol - colon - 1));
                }
            }
        }
        // Without a Content-Length want stays 0 and the request is complete at the blank line.
        // With a head of 120 bytes and a length of 5, reading goes on until 125 bytes are in.
        if (headEnd != std::string::npos && into.size() >= headEnd + want)
            return true;
        const auto left = std::chrono::duration_cast<Ms>(deadline - SteadyClock::now());
        if (left.count() <= 0 || !waitFor(fd, POLLIN, wake, left))
            return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        into.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace

// For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving two characters from 4, "/a". With fewer
// than two spaces the result is empty.
std::string Peer::target() const {
    const std::size_t a = request_.find(' ');
    const std::size_t b = a == std::string::npos ? a : request_.find(' ', a + 1);
    return b == std::string::npos ? std::string() : request_.substr(a + 1, b - a - 1);
}

std::string Peer::header(std::string_view name) const {
    const std::size_t headEnd = request_.find("\r\n\r\n");
    std::size_t at = request_.find("\r\n");
    while (at != std::string::npos && at < headEnd) {
        at += 2;
        const std::size_t eol = request_.find("\r\n", at);
        const std::size_t colon = request_.find(':', at);
        if (colon != std::string::npos && colon < eol &&
            iequals(std::string_view(request_).substr(at, colon - at), name)) {
            std::size_t v = colon + 1;
            while (v < eol && request_[v] == ' ')
                ++v;
            return request_.substr(v, eol - v);
        }
        // The next round steps over this CRLF. After the last header eol equals headEnd, which
        // ends the loop before the body can be taken for headers.
        at = eol;
    }
    return {};
}

bool Peer::hasHeader(std::string_view name) const {
    const std::string lower = [&] {
        std::string s(name);
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    std::string req = request_.substr(0, request_.find("\r\n\r\n"));
    for (auto& c : req)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading CRLF and the trailing colon tie the match to a whole header name at the start of
    // a line: "Type" does not match "Content-Type:".
    return req.find("\r\n" + lower + ":") != std::string::npos;
}

bool Peer::waitWritable(Ms within) {
    return waitFor(fd_, POLLOUT, wake_, within);
}

bool Peer::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!waitWritable(Ms(5000)))
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test process. The call may take fewer bytes than offered, so
        // the loop drops what went out and goes on.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Peer::trickle(std::string_view bytes, Ms interval) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!send(bytes.substr(i, 1)))
            return false;
        // A readable socket here means the client hung up (it sends nothing more).
        if (i + 1 < bytes.size() && waitFor(fd_, POLLIN, wake_, interval))
            return false;
        // waitFor returns false both when the interval passes and when the server stops, so the
        // wake descriptor is polled once more, without waiting, to tell them apart.
        pollfd w{wake_, POLLIN, 0};
        if (::poll(&w, 1, 0) > 0)
            return false;
    }
    return true;
}

// Whatever the client still sends is read and dropped, since unread bytes would keep the socket
// readable. It also returns after 60 seconds with nothing to read.
void Peer::hold() {
    char buf[256];
    while (waitFor(fd_, POLLIN, wake_, Ms(60000)))
        if (::recv(fd_, buf, sizeof buf, 0) <= 0)
            return;
}

void Peer::reset() {
    // Lingering for zero seconds makes close send a reset and drop unsent data. Nothing is closed
    // yet: the flag tells serve to skip its shutdown, which would begin an orderly close first.
    const linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    reset_ = true;
}

std::string Peer::answer(int status, std::string_view body, std::string_view contentType,
                         std::string_view extraHeaders) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    if (!contentType.empty())
        out += "Content-Type: " + std::string(contentType) + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    // Each extra header must bring its own CRLF, because the blank line that ends the head follows
    // directly.
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

struct RawServer::Impl {
    Script script;
    int listenFd = -1;
    int wake = -1;
    std::thread thread;
    mutable std::mutex mutex;
    std::deque<std::string> heads;
    std::size_t count = 0;

    void serve() {
        while (true) {
            // False means either a stop or 60 idle seconds; only a stop leaves the wake descriptor
            // readable, and that alone ends the thread.
            if (!waitFor(listenFd, POLLIN, wake, Ms(60000))) {
                pollfd w{wake, POLLIN, 0};
                if (::poll(&w, 1, 0) > 0)
                    return;
                continue;
            }
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0)
                continue;
            Peer peer(fd, wake);
            if (readRequest(fd, wake, peer.request_)) {
                {
                    std::lock_guard lock(mutex);
                    // Recorded before the script runs, so a client that has its answer can already
                    // find its request here. The lock is released before the script, which may
                    // block for long. A request that never became complete is neither recorded nor
                    // counted.
                    heads.push_back(peer.request_.substr(0, peer.request_.find("\r\n\r\n")));
                    if (heads.size() > 64)
                        heads.pop_front();
                    ++count;
                }
                script(peer);
            }
            if (!peer.reset_)
                ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }
};

RawServer::RawServer(Script script, std::string host)
    : impl_(std::make_unique<Impl>()), host_(std::move(host)) {
    impl_->script = std::move(script);
    impl_->wake = ::eventfd(0, EFD_CLOEXEC);
    impl_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, host_.c_str(), &a.sin_addr);
    if (impl_->wake < 0 || impl_->listenFd < 0 ||
        ::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(impl_->listenFd, 16) != 0)
        throw std::runtime_error("RawServer: cannot listen on " + host_);
    // Port 0 was bound, which lets the system choose a free one; getsockname tells which.
    socklen_t len = sizeof a;
    ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because serve reads the script and both descriptors without a lock.
    impl_->thread = std::thread([this] { impl_->serve(); });
}

RawServer::~RawServer() {
    // Nothing reads the eventfd, so it stays readable and ends current and later waits alike. The
    // join must precede the closes, as the thread uses both descriptors until it returns.
    const std::uint64_t one = 1;
    (void)!::write(impl_->wake, &one, sizeof one);
    impl_->thread.join();
    ::close(impl_->listenFd);
    ::close(impl_->wake);
}

std::string RawServer::url(std::string_view path) const {
    return "http://" + host_ + ":" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->heads.begin(), impl_->heads.end()};
}

// Counts past the 64 heads that are kept: after 70 requests this is 70 while requests() returns
// 64.
std::size_t RawServer::count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->count;
}

} // namespace lumeto::testing
