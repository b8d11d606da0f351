/*
 * Runs perform() against a TestServer loaded with canned replies and checks both ends: the result
 * handed back and the request the server recorded. requestTo builds a base request, which a test
 * adjusts before sending. Failures are expected as values in res.error, so the tests establish
 * that there is an error before they read its className or message. Watcher hooks into a transfer
 * to count its bytes or cancel it, and packed makes the compressed bodies for the decoding cases.
 * The last test covers charset decoding, first as plain functions and then through a reply.
 */
#include "platform/http/Charset.h"
#include "platform/http/HttpRequest.h"
#include "tests/support/ClosedPort.h"
#include "tests/velmora/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <zlib.h>

using lumeto::http::Observer;
using lumeto::http::perform;
using lumeto::http::Request;
using lumeto::testing::Reply;
using lumeto::testing::TestServer;

namespace {

// The two headers give the tests something to look for at the server, above all whether
// Authorization survives a redirect. The body stays unset until a test assigns one.
Request requestTo(const std::string& url, std::string method = "GET") {
    Request r;
    r.method = std::move(method);
    r.url = url;
    r.headers = {{"Authorization", "Digest x"}, {"Content-Type", "application/json"}};
    // Generous: the server answers at once, but a loaded machine may run it late.
    r.connectTimeoutMs = 30000;
    r.readTimeoutMs = 30000;
    return r;
}

using ::lumeto::testing::closedPort;

TEST(HttpRequest, SendsMethodHeadersAndBody) {
    TestServer server;
    server.reply(Reply::json(R"({"ok":1})"));
    struct {
        const char* method;
        // nullopt sends no body at all, while "" is a body of length zero; the server sees both as
        // empty, hence value_or("") in the check below.
        std::optional<std::string> body;
    } cases[] = {{"GET", std::nullopt},    {"POST", "{\"a\":1}"}, {"POST", ""},
                 {"PATCH", "{\"b\":2}"},   {"PUT", "{}"},         {"DELETE", std::nullopt},
                 {"OPTIONS", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Request r = requestTo(server.url("/base/x?q=1"), c.method);
        r.body = c.body;
        const auto res = perform(r);
        // The message is streamed only when the assertion fails, which is when res.error is
        // expected to hold a value.
        ASSERT_TRUE(res) << res.error->message;
        EXPECT_EQ(res.status, 200);
        EXPECT_EQ(res.body, R"({"ok":1})");
        const auto got = server.last();
        EXPECT_EQ(got.requestLine(), std::string(c.method) + " /base/x?q=1 HTTP/1.1");
        EXPECT_EQ(got.header("Authorization"), "Digest x");
        EXPECT_EQ(got.header("Content-Type"), "application/json");
        // With Expect: 100-continue a client may hold its body back until an interim answer
        // arrives, so the header must be absent for all the methods.
        EXPECT_FALSE(got.hasHeader("Expect"));
        EXPECT_EQ(got.body, c.body.value_or(""));
    }
}

TEST(HttpRequest, StatusIsAcceptedOnlyWhenListed) {
    TestServer server;
    server.route("/nf", Reply::json(R"({"success":false})", 404));
    server.route("/created", Reply::json("{}", 201));
    server.route("/boom", Reply::json("falhou", 500));
    server.route("/moved", Reply::json("sem destino", 302)); // no Location
    struct {
        const char* target;
        // Statuses the caller takes as results rather than errors. The 201 needs no listing, and
        // listing 404 does not excuse a 500.
        std::vector<int> passThrough;
        int status;
        const char* error; // after "O serviço em host:port respondeu "; nullptr: accepted
    } cases[] = {
        {"/nf", {404}, 404, nullptr},    {"/nf", {}, 404, "404: rota não encontrada"},
        {"/created", {}, 201, nullptr},  {"/boom", {404}, 500, "500: erro interno do serviço"},
        {"/moved", {302}, 302, nullptr}, {"/moved", {}, 302, "302: redirecionamento sem destino"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Request r = requestTo(server.url(c.target));
        r.passThrough = c.passThrough;
        const auto res = perform(r);
        // The status is filled in even when the reply is turned into an error.
        EXPECT_EQ(res.status, c.status);
        // Fatal on a mismatch, because the checks below dereference res.error.
        ASSERT_EQ(res.error.has_value(), c.error != nullptr);
        if (c.error) {
            EXPECT_EQ(res.error->className, "EHTTPError");
            EXPECT_EQ(res.error->message, "O serviço em " +
                                              lumeto::http::addressOf(server.url("/")) +
                                              " respondeu " + c.error);
        }
    }
}

TEST(HttpRequest, FollowsRedirectsKeepingAuthorizationOnItsOrigin) {
    TestServer server;
    // A different loopback address makes this a different host, so a redirect here leaves the
    // first server's origin.
    TestServer other("127.0.0.2");
    other.reply(Reply::json(R"({"where":"other"})"));
    server.route("/a", Reply::redirect("/b"));
    server.route("/b", Reply::json(R"({"where":"b"})"));
    server.route("/away", Reply::redirect(other.url("/c"), 307));
    server.route("/post303", Reply::redirect("/b", 303));
    server.route("/ftp", Reply::redirect("ftp://127.0.0.1/x"));

    // The Location "/b" is relative and must be resolved against the server's own address; res.url
    // then holds the final URL, not the one asked for.
    auto res = perform(requestTo(server.url("/a")));
    ASSERT_TRUE(res);
    EXPECT_EQ(res.body, R"({"where":"b"})");
    EXPECT_EQ(res.url, server.url("/b"));
    EXPECT_EQ(server.last().header("Authorization"), "Digest x");

    Request post = requestTo(server.url("/away"), "POST");
    post.body = "{\"k\":1}";
    res = perform(post);
    ASSERT_TRUE(res);
    EXPECT_EQ(res.body, R"({"where":"other"})");
    const auto there = other.last();
    EXPECT_EQ(there.method, "POST"); // 307 keeps the method and the body
    EXPECT_EQ(there.body, "{\"k\":1}");
    // Crossing to another origin drops the credentials but not the other headers: Content-Type
    // still arrives.
    EXPECT_FALSE(there.hasHeader("Authorization"));
    EXPECT_EQ(there.header("Content-Type"), "application/json");

    // The request still has its POST method and body; the 303 must turn it into a GET without a
    // body when /b is fetched.
    post.url = server.url("/post303");
    res = perform(post);
    ASSERT_TRUE(res);
    EXPECT_EQ(server.last().requestLine(), "GET /b HTTP/1.1");
    EXPECT_EQ(server.last().body, "");

    // A redirect to a scheme other than HTTP is refused as a redirect error, not attempted.
    res = perform(requestTo(server.url("/ftp")));
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error->className, "ERedirectError");
}

TEST(HttpRequest, StopsAfterFifteenRedirects) {
    TestServer server;
    // /r0 to /r15 each point to the next and /r16 answers, so starting at /rN takes 16 - N
    // redirects: 15 from /r1, which is allowed, and 16 from /r0, which is one too many.
    for (int i = 0; i < 16; ++i)
        server.route("/r" + std::to_string(i), Reply::redirect("/r" + std::to_string(i + 1)));
    server.route("/r16", Reply::json("{}"));
    auto res = perform(requestTo(server.url("/r1"))); // 15 redirects
    EXPECT_TRUE(res);
    res = perform(requestTo(server.url("/r0"))); // 16
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error->className, "ERedirectError");
}

TEST(HttpRequest, TransportFailuresComeBackAsValues) {
    TestServer server;
    server.reply(Reply::never());
    Request held = requestTo(server.url("/held"));
    held.readTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    auto res = perform(held);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error->className, "ETimeoutError");
    EXPECT_TRUE(res.error->unreachable);
    // The lower bound shows that the 300 ms limit was waited out; the 10 ms below it allow for
    // timer rounding.
    EXPECT_GE(took, std::chrono::milliseconds(290));
    // The server never answers: any bound proves the time-out; a loaded machine needs slack.
    EXPECT_LT(took, std::chrono::seconds(30));
    server.release();

    res = perform(requestTo("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"));
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error->className, "EConnectionError");
    EXPECT_TRUE(res.error->unreachable);
    // The .invalid domain is reserved and never resolves. Only the unreachable flag is checked
    // here, not the class of the error.
    res = perform(requestTo("http://nao-existe.invalid:8002/x"));
    ASSERT_FALSE(res);
    EXPECT_TRUE(res.error->unreachable) << res.error->message;

    Request bad = requestTo(server.url("/x"));
    // The CR LF inside the value would end the header and start another one. The request must be
    // refused, and unreachable stays false because the fault lies in the request, not in the
    // server.
    bad.headers.push_back({"Authorization", "Digest a\r\nX-Injected: 1"});
    res = perform(bad);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error->className, "ETransportError");
    EXPECT_FALSE(res.error->unreachable);
}

// What the observer hears from one request; it stops the request past a limit.
struct Watcher : Observer {
    std::int64_t seen = 0;
    // A negative value means no limit.
    std::int64_t stopAfter = -1;
    int calls = 0;
    bool progress(std::int64_t received, std::int64_t) override {
        ++calls;
        seen = received;
        // Returning false cancels the transfer. With stopAfter at 1000, the first call that
        // reports 1000 bytes or more does so.
        return stopAfter < 0 || received < stopAfter;
    }
};

TEST(HttpRequest, TheObserverSeesBytesAndCanCancel) {
    TestServer server;
    server.reply(Reply::json("[" + std::string(200000, ' ') + "]"));
    Request r = requestTo(server.url("/big"));
    Watcher all;
    r.observer = &all;
    EXPECT_TRUE(perform(r));
    // The count is a running total, so the last call reports the whole body: 200000 blanks and two
    // brackets.
    EXPECT_EQ(all.seen, 200002);

    Watcher some;
    some.stopAfter = 1000;
    r.observer = &some;
    const auto res = perform(r);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error->className, "ECancelledError");
}

// The text packed as one gzip (windowBits 31) or zlib-wrapped deflate (15) stream.
std::string packed(const std::string& text, int windowBits) {
    // Zeroed allocator fields make zlib use its default allocation functions, and deflateInit2
    // reads them.
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, since the bound depends on its settings. Room for
    // the worst case lets a single deflate call with Z_FINISH complete the stream.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from its worst-case size to the bytes actually written, so no zero padding
    // follows the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(HttpRequest, InflatesOnlyTheCodingsItAskedFor) {
    const std::string json = "[" + std::string(300000, ' ') + "1]";
    std::string corrupt = packed(json, 31);
    // Overwrites bytes in the middle and leaves the gzip header intact, so the fault shows up only
    // once inflating is under way.
    corrupt.replace(corrupt.size() / 2, 64, std::string(64, 'x'));
    struct {
        const char* name;
        bool asked;
        const char* coding;
        std::string body;
        const char* failure; // nullptr: the JSON arrives whole
    } cases[] = {
        {"gzip, asked", true, "gzip", packed(json, 31), nullptr},
        {"deflate, asked", true, "deflate", packed(json, 15), nullptr},
        {"identity, asked", true, "identity", json, nullptr},
        {"gzip, not asked", false, "gzip", packed(json, 31), "codificada (gzip), o que não foi"},
        {"brotli, never asked", true, "br", "\x0b\x01\x80", "codificada (br), o que não foi"},
        {"gzip cut by garbage", true, "gzip", corrupt, "compactada veio corrompida"},
        {"plain text called gzip", true, "gzip", json, "compactada veio corrompida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so last() below can only be this case's request.
        TestServer server;
        Reply reply = Reply::json(c.body);
        // A type the test server would not compress again on its own.
        reply.contentType = "application/json; charset=utf-8";
        reply.headers.emplace_back("Content-Encoding", c.coding);
        server.reply(reply);
        Request r = requestTo(server.url("/z"));
        r.compressed = c.asked;
        Watcher watch;
        r.observer = &watch;
        const auto res = perform(r);
        const std::string accept = server.last().header("Accept-Encoding");
        // Both codings are offered exactly when compression was asked for. A coded reply that was
        // not offered is refused by name, as the br case shows even with compression on.
        EXPECT_EQ(accept.find("gzip") != std::string::npos, c.asked) << accept;
        EXPECT_EQ(accept.find("deflate") != std::string::npos, c.asked) << accept;
        if (!c.failure) {
            ASSERT_TRUE(res) << res.error->message;
            EXPECT_EQ(res.body, json);
            // The observer counts inflated bytes: 300003 here, also for the packed replies, which
            // are far smaller on the wire.
            EXPECT_EQ(watch.seen, static_cast<std::int64_t>(json.size()));
            continue;
        }
        ASSERT_FALSE(res);
        EXPECT_NE(res.error->message.find(c.failure), std::string::npos) << res.error->message;
    }
}

TEST(Charset, DecodesTheDeclaredCharsetToUtf8) {
    using lumeto::http::charsetOf;
    using lumeto::http::decodeToUtf8;
    // The parameter name matches in any case; the value comes back in lower case, without quotes
    // or what follows the semicolon. No charset gives an empty string.
    EXPECT_EQ(charsetOf("application/json; charset=ISO-8859-1"), "iso-8859-1");
    EXPECT_EQ(charsetOf("text/html;Charset=\"UTF-8\" ; q=1"), "utf-8");
    EXPECT_EQ(charsetOf("application/json"), "");
    struct {
        const char* why;
        // A std::string because the UTF-16 case contains a zero byte, which is why that case
        // passes its length of 2 explicitly.
        std::string bytes;
        const char* charset;
        const char* text;
    } cases[] = {
        {"no charset is UTF-8", "Jos\xC3\xA9", "", "José"},
        {"Latin-1", "Jos\xE9 Concei\xE7\xE3o", "iso-8859-1", "José Conceição"},
        {"Windows-1252 euro sign", "\x80 10", "windows-1252", "€ 10"},
        {"bytes that are not UTF-8 are replaced",
         "a\xFF"
         "b",
         "utf-8",
         "a\xEF\xBF\xBD"
         "b"},
        {"byte order mark dropped", "\xEF\xBB\xBF{}", "utf-8", "{}"},
        {"other charsets through the system converter", std::string("\xE9\x00", 2), "utf-16le",
         "é"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(decodeToUtf8(c.bytes, c.charset), c.text);
    }

    // The same decoding through perform(): the charset in the reply's Content-Type turns the
    // single byte E9 into a two-byte UTF-8 é.
    TestServer server;
    Reply latin = Reply::json("{\"nome\":\"Jos\xE9\"}");
    latin.contentType = "application/json; charset=ISO-8859-1";
    server.reply(latin);
    EXPECT_EQ(perform(requestTo(server.url("/l"))).body, "{\"nome\":\"José\"}");
}

} // namespace
