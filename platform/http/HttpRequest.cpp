#include "platform/http/HttpRequest.h"

#include "platform/format/Text.h"
#include "platform/http/Charset.h"
#include "platform/http/Failures.h"

#include <curl/curl.h>

#ifdef __linux__
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

namespace lumeto::http {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;
using Url = std::unique_ptr<CURLU, UrlDeleter>;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using text::equalsIgnoringCase;

// Scheme, host and port of a URL, or "host:port" for messages.
struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
    std::string where() const { return host + ":" + port; }
};

std::optional<Origin> originOf(const std::string& url) {
    Url u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    Origin o;
    auto part = [&](CURLUPart what, std::string& into, unsigned flags) {
        char* s = nullptr;
        if (curl_url_get(u.get(), what, &s, flags) == CURLUE_OK && s) {
            into = s;
            curl_free(s);
        }
    };
    part(CURLUPART_SCHEME, o.scheme, 0);
    part(CURLUPART_HOST, o.host, 0);
    part(CURLUPART_PORT, o.port, CURLU_DEFAULT_PORT);
    o.scheme = text::lowerAscii(o.scheme);
    o.host = text::lowerAscii(o.host);
    return o;
}

// A larger announced length is not trusted for reserving memory up front.
constexpr std::int64_t kReserveAtMost = std::int64_t(1) << 30;

// What one hop of the transfer collects; the callbacks write into it.
struct Hop {
    const Request* request = nullptr;
    std::string raw;
    std::string statusLine;
    std::vector<Header> headers;
    std::int64_t expected = -1;
    std::size_t shown = 0; // body bytes the observer has seen
    SteadyClock::time_point lastByte = SteadyClock::now();
    curl_off_t lastUp = 0;
    std::int64_t in = 0;       // bytes of the answer, headers included, as the writers got them
    std::int64_t socketIn = 0; // bytes the socket took in, before any decoding
    // socketIn when the request went out: what came before is the TLS handshake.
    std::int64_t socketInBeforeAnswer = -1;
    const curl_socket_t* socket = nullptr; // the one in use, as openSocket saw it
    bool cancelled = false;
    bool tooSlow = false;
    bool headersEnded = false; // the blank line after the headers came
    bool encoded = false;      // a Content-Encoding other than identity
    // The announced body length, when it is also the length of what the
    // writer gets: an encoded body is announced compressed.
    std::int64_t bodyExpected() const { return encoded ? -1 : expected; }
};

// Outlives the handles: curl may close a socket at their cleanup.
struct SocketInUse {
    curl_socket_t fd = CURL_SOCKET_BAD;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    const std::size_t n = size * count;
    hop->lastByte = SteadyClock::now();
    hop->in += static_cast<std::int64_t>(n);
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line (after 100 Continue): start the header list again.
        hop->statusLine = std::string(line);
        hop->headers.clear();
        hop->headersEnded = false;
        hop->expected = -1;
        hop->encoded = false;
    } else if (line.empty()) {
        hop->headersEnded = true;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        hop->headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
        const Header& h = hop->headers.back();
        if (equalsIgnoringCase(h.name, "Content-Length"))
            hop->expected = std::atoll(h.value.c_str());
        else if (equalsIgnoringCase(h.name, "Content-Encoding") && !text::trim(h.value).empty() &&
                 !equalsIgnoringCase(text::trim(h.value), "identity"))
            hop->encoded = true;
    }
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    if (const std::int64_t expected = hop->bodyExpected();
        hop->raw.empty() && expected > 0 && expected <= kReserveAtMost) {
        // One buffer of the announced size, with the room a JSON parser needs
        // past the end: a large body is then never copied while it grows.
        try {
            hop->raw.reserve(static_cast<std::size_t>(expected) + 64);
        } catch (const std::bad_alloc&) {
        }
    }
    hop->raw.append(data, size * count);
    hop->lastByte = SteadyClock::now();
    hop->in += static_cast<std::int64_t>(size * count);
    return size * count;
}

// Only the upload side, which keeps the silence rule quiet: what comes in
// is counted by the writers above.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* hop = static_cast<Hop*>(user);
    if (ulnow != hop->lastUp) {
        hop->lastUp = ulnow;
        hop->lastByte = SteadyClock::now();
    }
    return 0;
}

// A Content-Encoding value as a message may name it: its first few
// letters, digits and separators, nothing the service could use to paint.
std::string codingName(std::string_view value) {
    std::string out;
    for (const char c : text::trim(value)) {
        if (out.size() >= 32)
            break;
        if (text::isAlphaAscii(c) || text::isDigitAscii(c) || c == '-' || c == ',' || c == ' ')
            out += text::lowerAscii(c);
    }
    return out;
}

// Whether every coding a Content-Encoding lists is one the request asked
// for (identity always is).
bool codingsAsked(std::string_view value, bool compressed) {
    while (!value.empty()) {
        const auto comma = value.find(',');
        const std::string_view one = text::trim(value.substr(0, comma));
        const bool asked =
            one.empty() || equalsIgnoringCase(one, "identity") ||
            (compressed && (equalsIgnoringCase(one, "gzip") || equalsIgnoringCase(one, "x-gzip") ||
                            equalsIgnoringCase(one, "deflate")));
        if (!asked)
            return false;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return true;
}

// Whether the transfer library here can inflate gzip and deflate.
bool canInflate() {
    static const bool can = (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_LIBZ) != 0;
    return can;
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

#ifdef __linux__
// The sockets of a hop are opened and closed here, so the one in use is known.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
    const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
    if (fd != CURL_SOCKET_BAD)
        static_cast<SocketInUse*>(user)->fd = fd;
    return fd;
}

int closeSocket(void* user, curl_socket_t fd) {
    auto* inUse = static_cast<SocketInUse*>(user);
    if (inUse->fd == fd)
        inUse->fd = CURL_SOCKET_BAD;
    return ::close(fd);
}
#endif

// What the hop's socket has received so far, or -1 where the system does not
// tell. It sees the bytes of a header line that is still coming, which the
// callbacks only see once the line is whole.
std::int64_t socketBytesIn(const Hop& hop) {
#ifdef __linux__
    if (!hop.socket || *hop.socket == CURL_SOCKET_BAD)
        return -1;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(*hop.socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return -1;
    return static_cast<std::int64_t>(info.tcpi_bytes_received);
#else
    (void)hop;
    return -1;
#endif
}

// The measure of a trickle: from the answer's first byte on, each window
// must bring at least kSlowBytesPerSecond. Before it the service may think
// in silence for as long as the read time-out allows.
class SlowWatch {
public:
    explicit SlowWatch(long readTimeoutMs)
        : window_(std::min(readTimeoutMs, kSlowWindowMs)),
          need_(kSlowBytesPerSecond * window_ / 1000) {}

    long windowMs() const { return window_; }

    // False once a whole window brought too little of the answer.
    bool keepsUp(std::int64_t received, SteadyClock::time_point now) {
        if (!started_) {
            if (received == 0)
                return true; // silence is the read time-out's business
            started_ = true;
            since_ = now;
            return true;
        }
        if (now - since_ < std::chrono::milliseconds(window_))
            return true;
        if (received - base_ < need_)
            return false;
        since_ = now;
        base_ = received;
        return true;
    }

private:
    long window_;
    std::int64_t need_;
    bool started_ = false;
    SteadyClock::time_point since_{};
    std::int64_t base_ = 0;
};

// Runs one hop to its end on the multi handle, watching the read time-out,
// the pace of the transfer and the observer.
CURLcode run(CURLM* multi, CURL* easy, Hop& hop, long readTimeoutMs, bool& readTimedOut) {
    curl_multi_add_handle(multi, easy);
    bool connected = false;
    int running = 1;
    CURLcode result = CURLE_OK;
    SlowWatch pace(readTimeoutMs);
    Observer* observer = hop.request->observer;
    while (true) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (observer &&
            !observer->progress(static_cast<std::int64_t>(hop.raw.size()), hop.bodyExpected())) {
            hop.cancelled = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (observer && !hop.raw.empty() && hop.raw.size() != hop.shown) {
            hop.shown = hop.raw.size();
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200 && status < 300)
                observer->arrived(hop.raw);
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE)
                    result = msg->data.result;
            break;
        }
        const auto now = SteadyClock::now();
        if (!connected) {
            curl_off_t connectTime = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
            if (connectTime > 0) {
                connected = true;
                hop.lastByte = now;
            }
        }
        if (const std::int64_t in = socketBytesIn(hop); in > hop.socketIn) {
            hop.socketIn = in;
            hop.lastByte = now;
        }
        if (hop.socketInBeforeAnswer < 0) {
            curl_off_t sending = 0;
            curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &sending);
            if (sending > 0)
                hop.socketInBeforeAnswer = hop.socketIn;
        }
        const std::int64_t answered = std::max(
            hop.in, hop.socketInBeforeAnswer < 0 ? 0 : hop.socketIn - hop.socketInBeforeAnswer);
        long wait = 100;
        if (connected) {
            const auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - hop.lastByte).count();
            if (idle >= readTimeoutMs) {
                readTimedOut = true;
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            wait = std::min<long>(wait, readTimeoutMs - static_cast<long>(idle));
        }
        // Silence is told as such above; this is a peer that keeps talking, slowly.
        if (!pace.keepsUp(answered, now)) {
            hop.tooSlow = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long>(wait, 1)), nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

} // namespace

std::string Response::header(std::string_view name) const {
    for (const auto& h : headers)
        if (equalsIgnoringCase(h.name, name))
            return h.value;
    return {};
}

Response perform(const Request& request) {
    globalInit();
    Response response;
    response.url = request.url;
    const auto first = originOf(request.url);
    if (!first) {
        response.error = Error{kTransportError, "Endereço inválido: " + request.url};
        return response;
    }
    for (const auto& h : request.headers) {
        if (hasLineBreak(h.name) || hasLineBreak(h.value)) {
            // A line break would let the value add headers of its own.
            response.error =
                Error{kTransportError, "Cabeçalho inválido '" + h.name + "': quebra de linha"};
            return response;
        }
    }

    SocketInUse socketInUse;
    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi) {
        response.error = Error{kTransportError, "Não foi possível iniciar a requisição"};
        return response;
    }

    std::string method = request.method;
    std::optional<std::string> body = request.body;
    std::string url = request.url;
    Origin where = *first;
    for (int redirects = 0;; ++redirects) {
        CURL* h = easy.get();
        curl_easy_reset(h);
        Hop hop;
        hop.request = &request;
        hop.socket = &socketInUse.fd;

        Slist headers;
        auto addHeader = [&](const std::string& line) {
            curl_slist* l = curl_slist_append(headers.get(), line.c_str());
            if (l) {
                (void)headers.release();
                headers.reset(l);
            }
        };
        const bool sameOrigin = where == *first;
        for (const auto& hd : request.headers) {
            if (!sameOrigin && equalsIgnoringCase(hd.name, "Authorization"))
                continue;
            addHeader(hd.name + ": " + hd.value);
        }
        addHeader("Expect:"); // no 100-continue round trip before a body

        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L); // followed below, hop by hop
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.caFile.empty())
            curl_easy_setopt(h, CURLOPT_CAINFO, request.caFile.c_str());
        const bool compressed = request.compressed && canInflate();
        // Inflated by the library as it arrives, so the body the writer and
        // the observer see is the JSON itself.
        if (compressed)
            curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::max(request.connectTimeoutMs, 1L));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &hop);
#ifdef __linux__
        curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &socketInUse);
        curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &socketInUse);
#endif
        if (method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else if (method != "POST") {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (body || method == "POST") {
            const std::string& b = body ? *body : std::string();
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(b.size()));
            curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, b.c_str());
        }

        bool readTimedOut = false;
        const long readTimeoutMs = std::max(request.readTimeoutMs, 1L);
        const CURLcode rc = run(multi.get(), h, hop, readTimeoutMs, readTimedOut);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.statusLine = hop.statusLine;
        response.headers = std::move(hop.headers);
        response.url = url;
        response.contentType = response.header("Content-Type");
        response.body = decodeToUtf8(std::move(hop.raw), charsetOf(response.contentType));

        if (hop.cancelled) {
            response.error = Error{kCancelledError, "Operação cancelada pelo usuário"};
            return response;
        }
        if (hop.tooSlow) {
            response.error = slowFailure(where.where(), kSlowBytesPerSecond,
                                         SlowWatch(readTimeoutMs).windowMs());
            return response;
        }
        if (readTimedOut) {
            response.error = readTimeoutFailure(where.where(), request.readTimeoutMs);
            // Silent from the start: not a byte of a reply came, good or broken
            // (over TLS, what came before the request was the handshake).
            response.error->unreachable =
                hop.statusLine.empty() &&
                hop.socketIn <= std::max<std::int64_t>(hop.socketInBeforeAnswer, 0);
            return response;
        }
        const std::string coding = response.header("Content-Encoding");
        // The library inflates only what was asked for, so a coding not asked
        // for leaves bytes no reader can take for what the service meant.
        if ((rc == CURLE_OK || rc == CURLE_BAD_CONTENT_ENCODING) && hop.headersEnded &&
            !codingsAsked(coding, compressed)) {
            response.error =
                Error{kTransportError, "o serviço em " + where.where() +
                                           " enviou a resposta codificada (" + codingName(coding) +
                                           "), o que não foi pedido"};
            return response;
        }
        if (rc != CURLE_OK) {
            long osErrno = 0;
            curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
            response.error = transportFailure(rc, osErrno, where.where(), request.connectTimeoutMs,
                                              where.scheme != "http" && where.scheme != "https");
            return response;
        }
        if (!hop.headersEnded) {
            // Closed inside the headers: curl keeps what came as if it were whole.
            response.error = cutHeadersFailure(where.where());
            return response;
        }

        if (status >= 300 && status < 400 && status != 304) {
            char* location = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
            if (location && *location) {
                if (redirects >= request.maxRedirects) {
                    response.error =
                        Error{kRedirectError, "Redirecionamentos demais (mais de " +
                                                  std::to_string(request.maxRedirects) + ")"};
                    return response;
                }
                const std::string next = location;
                const auto nextOrigin = originOf(next);
                if (!nextOrigin ||
                    (nextOrigin->scheme != "http" && nextOrigin->scheme != "https")) {
                    response.error = Error{kRedirectError, "Redirecionamento inválido: " + next};
                    return response;
                }
                // As browsers do: 303 always, and 301/302 after a POST, go on as GET.
                if ((status == 303 && method != "HEAD") ||
                    ((status == 301 || status == 302) && method == "POST")) {
                    method = "GET";
                    body.reset();
                }
                url = next;
                where = *nextOrigin;
                continue;
            }
        }
        const bool accepted = (status >= 200 && status < 300) ||
                              std::find(request.passThrough.begin(), request.passThrough.end(),
                                        status) != request.passThrough.end();
        if (!accepted)
            response.error = Error{kHttpError, statusFailure(response.status, where.where())};
        return response;
    }
}

std::string pathSegment(std::string_view value) {
    const bool dotsOnly = !value.empty() && value.find_first_not_of('.') == std::string_view::npos;
    std::string out;
    out.reserve(value.size());
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (text::isAlphaAscii(ch) || text::isDigitAscii(ch) || ch == '-' || ch == '_' ||
            ch == '~' || (ch == '.' && !dotsOnly)) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

std::string addressOf(const std::string& url) {
    const auto origin = originOf(url);
    return origin ? origin->where() : url;
}

} // namespace lumeto::http
