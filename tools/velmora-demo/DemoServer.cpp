#include "tools/velmora-demo/DemoServer.h"

#include "resources/DetailKinds.h"
#include "site/Stores.h"
#include "tools/velmora-demo/BalanceBook.h"
#include "tools/velmora-demo/DemoDates.h"
#include "tools/velmora-demo/DetailReply.h"
#include "tools/velmora-demo/Envelope.h"

#include <httplib.h>
#include <zlib.h>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumeto::demo {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Enough workers for fifty clients at once, each on a connection of its own,
// and a queue of pending connections that does not drop a burst of them.
constexpr std::size_t kWorkers = 64;
constexpr int kBacklog = SOMAXCONN;

// Whether another socket is listening on host:port: a bind with SO_REUSEADDR
// alone fails with EADDRINUSE only then (a closing connection's TIME_WAIT
// does not count).
bool addressInUse(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool inUse = false;
    for (addrinfo* a = found; a && !inUse; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        inUse = ::bind(fd, a->ai_addr, a->ai_addrlen) != 0 && errno == EADDRINUSE;
        ::close(fd);
    }
    freeaddrinfo(found);
    return inUse;
}

// What the log line of the request being served on this thread reports; the
// handler, the streaming of its body and the logger all run on one thread.
struct RequestStats {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::uint64_t streamed = 0;
};
thread_local RequestStats tStats;

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t pos = 0;;) {
        const auto next = s.find(sep, pos);
        parts.push_back(s.substr(pos, next - pos));
        if (next == std::string_view::npos)
            return parts;
        pos = next + 1;
    }
}

// Request text goes to the log as printable ASCII only.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        }
    }
    return out;
}

// The coding a request's Accept-Encoding asks for, gzip before deflate; a
// coding weighted q=0 is refused rather than asked.
enum class Coding { None, Gzip, Deflate };

Coding askedCoding(std::string_view accept) {
    bool gzip = false, deflate = false;
    for (std::string_view item : split(accept, ',')) {
        std::string_view name = item.substr(0, item.find(';'));
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        std::string params(item.substr(std::min(item.size(), name.size())));
        params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
        if (params.find("q=0") != std::string::npos && params.find("q=0.") == std::string::npos)
            continue;
        if (name == "gzip" || name == "x-gzip")
            gzip = true;
        else if (name == "deflate")
            deflate = true;
    }
    return gzip ? Coding::Gzip : deflate ? Coding::Deflate : Coding::None;
}

// One zlib stream over a reply's pieces, gzip or zlib-wrapped deflate (what
// HTTP calls deflate). The fastest level: the service should keep ahead of
// a slow link, not win a compression contest.
class Compressor {
public:
    explicit Compressor(Coding coding) {
        ok_ = deflateInit2(&z_, 1, Z_DEFLATED, coding == Coding::Gzip ? 31 : 15, 8,
                           Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Compressor() {
        if (ok_)
            deflateEnd(&z_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Appends to out what the input gives; the last call finishes the stream.
    bool add(std::string_view in, std::string& out, bool last) {
        if (!ok_)
            return false;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z_.avail_in = static_cast<uInt>(in.size());
        char buffer[64 * 1024];
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return false;
            out.append(buffer, sizeof buffer - z_.avail_out);
        } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END));
        return true;
    }

private:
    z_stream z_{};
    bool ok_ = false;
};

const char* codingHeader(Coding c) {
    return c == Coding::Gzip ? "gzip" : "deflate";
}

void fail(httplib::Response& res, int status, std::string_view message) {
    res.status = status;
    res.set_content(envelope(false, status, message), kJson);
}

} // namespace

struct DemoServer::Impl {
    ServerOptions options;
    std::ostream* log;
    DemoData data;
    httplib::Server server;
    std::mutex logMutex;
    std::thread thread;
    std::atomic<bool> finished{false};
    int listener = -1;

    Impl(ServerOptions o, std::ostream* l) : options(std::move(o)), log(l), data(options.data) {
        // The library's default adds SO_REUSEPORT, with which a second service
        // binds the same address and the kernel splits the connections
        // between the two; an address in use must be refused instead.
        server.set_socket_options([this](int fd) {
            const int yes = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listener = fd;
        });
        server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            serve(req, res);
        };
        server.Get(".*", handler);
        server.Options(".*", handler);
        auto notFound = [](const httplib::Request&, httplib::Response& res) {
            fail(res, 404, "Rota não encontrada");
        };
        server.Post(".*", notFound);
        server.Put(".*", notFound);
        server.Patch(".*", notFound);
        server.Delete(".*", notFound);
        server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            tStats = RequestStats{};
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                res.set_content(
                    envelope(false, res.status,
                             res.status == 404 ? "Rota não encontrada" : "Requisição inválida"),
                    kJson);
        });
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            logLine(req, res);
        });
    }

    void logLine(const httplib::Request& req, const httplib::Response& res) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - tStats.start)
                            .count();
        const std::uint64_t bytes = res.body.size() + tStats.streamed;
        tStats = RequestStats{};
        if (!log)
            return;
        char when[32];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        std::lock_guard lock(logMutex);
        *log << when << ' ' << printable(req.method) << ' ' << printable(req.path) << ' '
             << res.status << ' ' << bytes << " bytes " << ms << " ms\n";
        log->flush();
    }

    // The route as the client signs it: the request target after the base
    // path and its "/", query string included ("/" for the connection test).
    static std::string signedRoute(const httplib::Request& req, std::string_view route) {
        const std::string prefix = std::string(kBasePath) + "/";
        if (req.target.compare(0, prefix.size(), prefix) == 0)
            return req.target.substr(prefix.size());
        return std::string(route);
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        if (options.latencyMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.latencyMs));
        const std::string prefix = std::string(kBasePath) + "/";
        if (req.path.compare(0, prefix.size(), prefix) != 0)
            return fail(res, 404, "Rota não encontrada");
        const std::string_view route = std::string_view(req.path).substr(prefix.size());

        if (!authorized(req.get_header_value("Authorization"), req.method, signedRoute(req, route),
                        options.credentials)) {
            res.set_header("WWW-Authenticate", "Digest realm=\"" + options.credentials.realm +
                                                   "\", qop=\"auth\", nonce=\"\", algorithm=MD5");
            return fail(res, 401, "Não autorizado: usuário ou senha inválidos");
        }

        if (route == "/") {
            res.status = 200;
            res.set_content(envelope(true, 200, "Serviço Velmora de demonstração disponível"),
                            kJson);
            return;
        }
        const auto parts = split(route, '/');
        if (parts.size() == 2 && parts[0] == "balancete")
            return balance(req, parts[1], res);
        if (parts.size() == 6 && parts[0] == "balancete" && parts[1] == "detalhamento")
            return detail(req, parts, res);
        fail(res, 404, "Rota não encontrada");
    }

    void balance(const httplib::Request& req, std::string_view dateText, httplib::Response& res) {
        const auto date = parseRouteDate(dateText);
        if (!date)
            return fail(res, 400,
                        "Data inválida: " + std::string(dateText) +
                            " (use ano-mês-dia, por exemplo 2019-3-15)");
        Omissions omit;
        for (const MissingRecord& m : options.missing)
            if (m.date == *date)
                omit.stores.push_back(m.store);
        for (const MissingMember& m : options.missingMembers)
            omit.members.emplace_back(m.store, m.field);
        std::string body;
        writeBalancete(body, data, *date, omit);
        res.status = 200;
        if (const Coding c = coding(req); c != Coding::None) {
            std::string packed;
            if (Compressor(c).add(body, packed, true)) {
                res.set_header("Content-Encoding", codingHeader(c));
                body = std::move(packed);
            }
        }
        res.set_content(body, kJson);
    }

    // What this request's reply is compressed with: none unless the service
    // was told to and the client asks. The reply's type names its charset, so
    // the server library never compresses it on its own as well.
    Coding coding(const httplib::Request& req) const {
        return options.compress ? askedCoding(req.get_header_value("Accept-Encoding"))
                                : Coding::None;
    }

    void detail(const httplib::Request& req, const std::vector<std::string_view>& parts,
                httplib::Response& res) {
        const resources::DetailKind* kind = resources::findDetailKind(parts[2]);
        if (!kind)
            return fail(res, 404, "Detalhamento desconhecido: " + std::string(parts[2]));
        const auto first = parseRouteDate(parts[4]);
        const auto last = parseRouteDate(parts[5]);
        if (!first || !last)
            return fail(res, 400,
                        "Data inválida: " + std::string(first ? parts[5] : parts[4]) +
                            " (use ano-mês-dia, por exemplo 2019-3-15)");
        auto reply =
            std::make_shared<DetailReply>(data, *kind, site::storeIndex(parts[3]), *first, *last);
        res.status = 200;
        const Coding c = coding(req);
        std::shared_ptr<Compressor> packer;
        if (c != Coding::None) {
            packer = std::make_shared<Compressor>(c);
            res.set_header("Content-Encoding", codingHeader(c));
        }
        // Sent in chunks as it is generated, so the size of a reply never
        // decides the memory it takes; compressed piece by piece when asked.
        res.set_chunked_content_provider(kJson,
                                         [reply, packer](std::size_t, httplib::DataSink& sink) {
                                             std::string piece;
                                             const bool more = reply->next(piece);
                                             if (packer) {
                                                 std::string packed;
                                                 if (!packer->add(piece, packed, !more))
                                                     return false;
                                                 piece = std::move(packed);
                                             }
                                             if (!piece.empty()) {
                                                 tStats.streamed += piece.size();
                                                 if (!sink.write(piece.data(), piece.size()))
                                                     return false;
                                             }
                                             if (!more)
                                                 sink.done();
                                             return true;
                                         });
    }
};

DemoServer::DemoServer(ServerOptions options, std::ostream* log)
    : impl_(std::make_unique<Impl>(std::move(options), log)) {}

DemoServer::~DemoServer() {
    stop();
}

int DemoServer::bind() {
    auto& o = impl_->options;
    int port = o.port;
    bool ok = true;
    if (port == 0)
        ok = (port = impl_->server.bind_to_any_port(o.host)) > 0;
    else
        ok = impl_->server.bind_to_port(o.host, port);
    if (!ok) {
        // As --listen takes it: an IPv6 host in brackets.
        const std::string address =
            (o.host.find(':') == std::string::npos ? o.host : "[" + o.host + "]") + ":" +
            std::to_string(o.port);
        if (o.port != 0 && addressInUse(o.host, o.port))
            throw std::runtime_error(address + " já está em uso por outro programa");
        throw std::runtime_error("Não foi possível escutar em " + address +
                                 " (endereço inválido ou sem permissão)");
    }
    // The library listens with a backlog of 5; listening again on the bound
    // socket only raises it.
    if (impl_->listener >= 0)
        ::listen(impl_->listener, kBacklog);
    return port;
}

void DemoServer::run() {
    impl_->server.listen_after_bind();
}

int DemoServer::start() {
    const int port = bind();
    impl_->finished = false;
    impl_->thread = std::thread([this] {
        run();
        impl_->finished = true;
    });
    while (!impl_->server.is_running() && !impl_->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void DemoServer::stop() {
    impl_->server.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

} // namespace lumeto::demo
