#pragma once

#include "tools/velmora-demo/Authorization.h"
#include "tools/velmora-demo/DemoData.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::demo {

inline constexpr std::string_view kBasePath = "/velmora/v2/dornave";

// A store whose record the balance of one date leaves out, as the real
// service does for a day a store did not calculate.
struct MissingRecord {
    int store; // index of site::stores()
    DateDays date;
};

// A member every balance leaves out of one store's record, as a service
// that omits what it does not know.
struct MissingMember {
    int store; // index of site::stores()
    int field; // index of resources::balanceFields()
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8002; // 0 picks a free port
    Credentials credentials;
    DemoSettings data;
    int latencyMs = 0;
    // Replies compressed with gzip or deflate when the request asks for it.
    bool compress = false;
    std::vector<MissingRecord> missing;
    std::vector<MissingMember> missingMembers;
};

// The demo data service over HTTP: the connection test, the balance and the
// detail routes under kBasePath, each behind the Digest (or Basic) check.
class DemoServer {
public:
    // log receives one line per request; nullptr logs nothing.
    DemoServer(ServerOptions options, std::ostream* log);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds the address and returns the port; throws std::runtime_error with a
    // Portuguese message when the address cannot be used.
    int bind();
    // Serves until stop(); bind() first.
    void run();
    // bind() and run() on a thread of its own; returns the port.
    int start();
    // Safe from any thread; returns once no request is being served.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumeto::demo
