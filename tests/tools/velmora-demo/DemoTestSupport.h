#pragma once

#include "platform/crypto/Digest.h"
#include "tools/velmora-demo/DemoServer.h"

#include <httplib.h>

#include <memory>
#include <sstream>
#include <string>

namespace lumeto::demo::test {

inline const Credentials kCredentials{"admin", "0123456789abcdef0123456789abcdef", "Velmora"};

// The Authorization value exactly as the module writes it: no challenge,
// empty nonce, qop auth, the route as uri.
inline std::string moduleDigest(const std::string& method, const std::string& route,
                                const Credentials& c = kCredentials,
                                const std::string& nc = "00000000") {
    crypto::DigestInput in;
    in.user = c.user;
    in.realm = c.realm;
    in.password = c.password;
    in.method = method;
    in.uri = route;
    in.nc = nc;
    in.cnonce = crypto::md5Hex("22/12/2026 10:11:12");
    return "Digest username=\"" + c.user + "\", realm=\"" + c.realm +
           "\", nonce=\"\", algorithm=\"MD5\", uri=\"" + route + "\", qop=\"auth\", nc=" + nc +
           ", cnonce=\"" + in.cnonce + "\", response=\"" + crypto::digestResponse(in) + "\"";
}

// A service on an ephemeral loopback port for one test.
struct RunningServer {
    explicit RunningServer(DemoSettings data = {}, int latencyMs = 0, bool compress = false) {
        ServerOptions o;
        o.host = "127.0.0.1";
        o.port = 0;
        o.credentials = kCredentials;
        o.data = data;
        o.latencyMs = latencyMs;
        o.compress = compress;
        server = std::make_unique<DemoServer>(o, &log);
        port = server->start();
    }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60, 0);
        return c;
    }

    // GET of base path + "/" + route, signed as the module signs it.
    httplib::Result get(const std::string& route) const {
        auto c = client();
        return c.Get(std::string(kBasePath) + "/" + route,
                     {{"Authorization", moduleDigest("GET", route)},
                      {"Content-Type", "application/json"},
                      {"Content-Encoding", "utf-8"}});
    }

    std::ostringstream log;
    std::unique_ptr<DemoServer> server;
    int port = 0;
};

} // namespace lumeto::demo::test
