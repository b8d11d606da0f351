// One service, many clients: the address it owns, the queue of connections
// it keeps, and fifty clients at once.

#include "tests/tools/velmora-demo/DemoTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace lumeto::demo;
using namespace lumeto::demo::test;

namespace {

ServerOptions optionsOn(int port) {
    ServerOptions o;
    o.host = "127.0.0.1";
    o.port = port;
    o.credentials = kCredentials;
    return o;
}

// Opens a loopback connection and hands the descriptor to the caller, who must close it. In
// non-blocking mode the connection may still be in progress on return, so the caller has to find
// out how it ended.
int connectTo(int port, bool blocking, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    // Set before connect(), because the window is negotiated during the handshake.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0 && (blocking || errno != EINPROGRESS))
        throw std::runtime_error("connect");
    return fd;
}

TEST(DemoServerAddress, RefusesAnAddressAnotherServiceListensOn) {
    RunningServer first;
    // Aims at the port the first server was actually given, not at the 0 it asked for.
    DemoServer second(optionsOn(first.port), nullptr);
    try {
        second.bind();
        FAIL() << "a second service bound the address of the first";
    } catch (const std::runtime_error& e) {
        // The message is compared in full, so any change to its wording or to the host and port in
        // it has to be made here too.
        EXPECT_EQ(std::string(e.what()),
                  "127.0.0.1:" + std::to_string(first.port) + " já está em uso por outro programa");
    }
    // The first still takes every connection.
    EXPECT_EQ(first.get("/")->status, 200);
}

TEST(DemoServerAddress, TakesTheAddressBackRightAfterAStop) {
    // Declared outside the block so that it outlives the first server, which is destroyed at the
    // closing brace.
    int port = 0;
    {
        RunningServer s;
        port = s.port;
        ASSERT_EQ(s.get("/")->status, 200); // leaves a connection in TIME_WAIT
    }
    // On Linux, a connection in TIME_WAIT makes a plain bind() to its port fail unless
    // SO_REUSEADDR is set. Starting again at once shows that the server copes with this.
    DemoServer again(optionsOn(port), nullptr);
    EXPECT_EQ(again.start(), port);
    again.stop();
}

// Connections the kernel completes while nobody accepts: the listen queue.
TEST(DemoServerAddress, QueuesFiftyConnectionsNobodyAcceptedYet) {
    DemoServer s(optionsOn(0), nullptr);
    // After bind() the port takes connections, but run() has not been called, so nothing accepts
    // them.
    const int port = s.bind();
    std::vector<int> fds;
    for (int i = 0; i < 50; ++i)
        fds.push_back(connectTo(port, false));
    int established = 0;
    // One deadline covers all fifty connections, so a stuck queue costs 30 seconds in total, not
    // 30 for each. Once it has passed, the remaining polls only look and do not wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const int fd : fds) {
        pollfd p{fd, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int error = 0;
        socklen_t len = sizeof error;
        // A socket becomes writable when connecting fails as well as when it succeeds. Only a zero
        // SO_ERROR tells that the connection was established.
        if (::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) == 1 &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
            ++established;
    }
    EXPECT_EQ(established, 50);
    for (const int fd : fds)
        ::close(fd);
    // Serve, so that stop() closes the listening socket.
    std::thread serving([&] { s.run(); });
    // Waits until the serving thread really answers before stop() is called. The request is
    // unsigned, and any reply ends the loop, whatever its status. The 3000 tries with 10 ms pauses
    // allow about 30 seconds.
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < 3000 && !c.Get(std::string(kBasePath) + "//"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s.stop();
    serving.join();
}

// A client that asks for a detail, reads its first bytes and hangs up. Its
// small receive window keeps the reply from fitting in the sockets' buffers,
// so the service is still writing when it goes.
void hangUpMidReply(int port, const std::string& route) {
    const int fd = connectTo(port, true, 4096);
    const std::string request =
        "GET " + std::string(kBasePath) + "/" + route +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + moduleDigest("GET", route) + "\r\n\r\n";
    (void)!::write(fd, request.data(), request.size());
    // Waiting for the first bytes makes sure the reply has begun before the connection is dropped.
    char buf[2048];
    (void)!::read(fd, buf, sizeof buf);
    // Unread data in hand makes close() send a reset: the rudest way out.
    ::close(fd);
}

TEST(DemoServerLoad, FiftyClientsOfTwentyRequestsEachGetEveryReplyWhole) {
    RunningServer s;
    const std::vector<std::string> routes = {
        "/",
        "balancete/2019-3-15",
        "balancete/2019-3-14",
        "balancete/2020-2-29",
        "balancete/detalhamento/balvendas/arvela/2019-3-1/2019-3-15",
        "balancete/detalhamento/BalFaturamento/pelvano/2019-3-1/2019-3-15",
        "balancete/detalhamento/balcontasreceber/trevane/2019-2-1/2019-3-15",
        "balancete/detalhamento/balestoquetransferencias/festamo/2019-3-10/2019-3-15",
        "balancete/detalhamento/balinadimplencia/morene/2019-1-1/2019-3-15",
        "balancete/2019-13-1", // a refusal is a reply too
    };
    // What each route answers when nothing else runs.
    std::map<std::string, std::pair<int, std::string>> expected;
    // Every route gets its entry before the threads start, so their lookups find an existing key
    // and insert nothing.
    for (const auto& r : routes) {
        auto res = s.get(r);
        ASSERT_TRUE(res) << r;
        expected[r] = {res->status, res->body};
    }

    constexpr int kClients = 50, kRequests = 20, kRude = 10;
    std::atomic<int> served{0};
    std::mutex faultsMutex;
    std::vector<std::string> faults;
    // Acts as a starting gate: each thread adds itself and spins until all 60 have arrived, so
    // that the load begins at once rather than as threads are created.
    std::atomic<int> ready{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            ++ready;
            while (ready < kClients + kRude)
                std::this_thread::yield();
            for (int i = 0; i < kRequests; ++i) {
                // Spreads the clients over different routes. Client 3 starts at 21 % 10 = 1 and
                // moves on by one each time, so its 20 requests cover the ten routes twice.
                const std::string& route = routes[(c * 7 + i) % routes.size()];
                // Each call creates its own client, so the 1000 requests do not share connections.
                auto res = s.get(route);
                std::string fault;
                if (!res)
                    fault = route + ": " + httplib::to_string(res.error());
                else if (res->status != expected[route].first)
                    fault = route + ": status " + std::to_string(res->status);
                else if (res->body != expected[route].second)
                    fault = route + ": a body of " + std::to_string(res->body.size()) +
                            " bytes instead of " + std::to_string(expected[route].second.size());
                if (fault.empty()) {
                    ++served;
                } else {
                    // The list is shared by all client threads; after the joins it is read without
                    // the lock.
                    std::lock_guard lock(faultsMutex);
                    faults.push_back(fault);
                }
            }
        });
    for (int c = 0; c < kRude; ++c)
        clients.emplace_back([&, c] {
            ++ready;
            while (ready < kClients + kRude)
                std::this_thread::yield();
            // Indexes 4 to 8 are the detail routes, and the five rounds take each of them once. A
            // route added to the list above must not shift them.
            for (int i = 0; i < 5; ++i)
                hangUpMidReply(s.port, routes[4 + (c + i) % 5]);
        });
    for (auto& t : clients)
        t.join();

    EXPECT_EQ(served.load(), kClients * kRequests);
    // At most ten faults are shown, to keep a widespread failure readable; the count above still
    // reflects them all.
    for (std::size_t i = 0; i < faults.size() && i < 10; ++i)
        ADD_FAILURE() << faults[i];
    // Still answering.
    auto after = s.get("balancete/2019-3-15");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, expected["balancete/2019-3-15"].second);

    // The hung-up replies were cut short: the service was still sending them.
    s.server->stop();
    // Counts log lines whose size is below that of the full reply. If a route's body has 90000
    // bytes, a line ending in "200 32768 bytes" is a cut reply.
    int cut = 0;
    std::istringstream log(s.log.str());
    for (std::string line; std::getline(log, line);)
        for (const auto& [route, reply] : expected) {
            // The space before and the status after pin down the whole route, so one route cannot
            // match as the beginning of another. The refused date is logged with its own status
            // and never matches.
            const std::string logged = " " + std::string(kBasePath) + "/" + route + " 200 ";
            const auto at = line.find(logged);
            if (at != std::string::npos &&
                std::stoull(line.substr(at + logged.size())) < reply.second.size())
                ++cut;
        }
    // Asks for one cut reply rather than all 50, since how much the service has written when a
    // client leaves depends on timing. With none, the hang-ups would have tested nothing.
    EXPECT_GT(cut, 0) << "no reply was cut short by a client hanging up";
    std::printf("[ figures  ] %d of %d requests served whole by one service, beside %d "
                "clients that hung up mid-reply (%d replies cut short)\n",
                served.load(), kClients * kRequests, kRude * 5, cut);
}

} // namespace
