#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::http {

struct Header {
    std::string name;
    std::string value;
};

// Class names of transport failures, as the client hands them to its error event.
inline constexpr const char* kConnectionError = "EConnectionError"; // refused, unreachable, reset
inline constexpr const char* kTimeoutError = "ETimeoutError"; // connect or read time-out, a trickle
inline constexpr const char* kTlsError = "ETLSError";         // handshake, certificate
inline constexpr const char* kHttpError = "EHTTPError";       // a status not accepted
inline constexpr const char* kRedirectError = "ERedirectError";   // too many or bad redirects
inline constexpr const char* kCancelledError = "ECancelledError"; // the observer stopped it
inline constexpr const char* kTransportError = "ETransportError"; // anything else

struct Error {
    std::string className;
    std::string message;
    // The service could not be reached at all (no name, no route, refused,
    // no answer in time): nothing of a reply came, good or broken.
    bool unreachable = false;
};

// Watches one request while it runs, on the caller's thread. It is handed to
// that request alone, so no client keeps it for the next one.
class Observer {
public:
    virtual ~Observer() = default;
    // Called from the start (while connecting and waiting too) at least every
    // 100 ms and as the body arrives; received counts body bytes so far (as
    // inflated), expected is the announced length or -1 (always -1 for a
    // compressed reply, whose inflated size nobody announces). Returning
    // false cancels the request.
    virtual bool progress(std::int64_t received, std::int64_t expected) = 0;
    // The body of a 2xx answer as it has come so far, before any charset
    // decoding, after progress; it grows from one call to the next (it may
    // move). A reader may start on it while the rest arrives.
    virtual void arrived(std::string_view body) { (void)body; }
};

// A transfer slower than this for the shorter of the read time-out and
// kSlowWindowMs is abandoned: a peer sending a byte now and then would
// otherwise keep it alive for as long as it likes.
inline constexpr std::int64_t kSlowBytesPerSecond = 1024;
inline constexpr long kSlowWindowMs = 30000;

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::optional<std::string> body; // nullopt: the request carries no body
    long connectTimeoutMs = 15000;
    // The longest wait for a byte once connected; with kSlowBytesPerSecond
    // it also bounds a trickling transfer.
    long readTimeoutMs = 15000;
    int maxRedirects = 15;
    // Statuses whose body is returned instead of failing (2xx always are).
    std::vector<int> passThrough;
    // An extra CA bundle for HTTPS; empty uses the system's.
    std::string caFile;
    // Ask for a gzip or deflate reply and inflate it as it arrives (where the
    // transfer library can); an encoding not asked for still fails.
    bool compressed = false;
    Observer* observer = nullptr; // not owned
};

struct Response {
    int status = 0;
    std::string statusLine; // "HTTP/1.1 404 Not Found"
    std::vector<Header> headers;
    std::string contentType;
    std::string body; // decoded by the reply's charset, always UTF-8
    std::string url;  // after redirects
    // Set when the request failed; body and status may still hold what came.
    std::optional<Error> error;

    explicit operator bool() const { return !error; }
    // First header of that name, ignoring case; empty when absent.
    std::string header(std::string_view name) const;
};

// Sends one request on a handle of its own: HTTP/1.1, redirects followed up to
// maxRedirects (the Authorization header goes only to the first URL's
// scheme, host and port), TLS peer and host verified. Never throws for
// transport failures: they come back in Response::error.
Response perform(const Request& request);

// A value placed into a route as one path segment: every byte but letters,
// digits and "-._~" percent-encoded, and a segment of dots alone encoded
// whole, so no value can change the path ("/", ".."), add a query ("?") or
// a fragment ("#"). A plain store code or date text comes back unchanged.
std::string pathSegment(std::string_view value);

// "host:port" of a URL, the port filled in from its scheme, as failure
// messages name a service; the URL itself when it cannot be read.
std::string addressOf(const std::string& url);

} // namespace lumeto::http
