/*
 * Exercises the demo server over real HTTP. Each test starts its own RunningServer, sends requests
 * signed through moduleDigest, and checks the status line together with the JSON body, which
 * repeats the outcome in "success" and "status". The replies go through one shared parser, so a
 * parsed document must be read before the next one is parsed. Log contents, compression and
 * latency are checked with servers started with the settings those cases need.
 */
#include "tests/tools/velmora-demo/DemoTestSupport.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <chrono>
#include <zlib.h>

using namespace lumeto::demo;
using namespace lumeto::demo::test;

namespace {

// Elements returned by parse() point into the parser's own document, so the next call invalidates
// them. Callers finish with one reply before parsing another.
simdjson::dom::parser& parser() {
    static simdjson::dom::parser p;
    return p;
}

TEST(DemoServer, ConnectionTestAnswersGetAndOptions) {
    RunningServer s;
    auto c = s.client();
    // The signed route is "/", appended to the base path plus a slash, which gives the double
    // slash. The digest covers the route alone, not the full path sent in the request line.
    const std::string url = std::string(kBasePath) + "//";
    for (const std::string method : {"GET", "OPTIONS"}) {
        httplib::Request req;
        req.method = method;
        req.path = url;
        req.headers = {{"Authorization", moduleDigest(method, "/")},
                       {"Content-Type", "application/json"},
                       {"Content-Encoding", "utf-8"}};
        auto r = c.send(req);
        ASSERT_TRUE(r) << method;
        EXPECT_EQ(r->status, 200) << method;
        simdjson::dom::element doc = parser().parse(r->body);
        EXPECT_TRUE(doc["success"].get_bool().value());
        EXPECT_EQ(doc["status"].get_int64().value(), 200);
        EXPECT_EQ(doc["count"].get_int64().value(), 0);
        // With nothing to return, "data" is still an object, just an empty one, and "count" is 0.
        EXPECT_EQ(doc["data"].get_object().size(), 0u);
        EXPECT_FALSE(doc["message"].get_string().value().empty());
    }
}

TEST(DemoServer, RoutesAndTheirFailures) {
    // The second setting is the number of rows a detail reply carries, hence the 25 in the table.
    RunningServer s({1, 25});
    // Three outcomes must stay distinct: a date that does not exist is 400 (2019 has no 29
    // February), an unknown detail kind or path is 404, and the store lojanova is a success with
    // no rows. Kind and store names are also accepted in another spelling, as in BalVendas and
    // PV-Corina.
    const struct {
        const char* route;
        int status;
        bool success;
        std::size_t rows; // records or detail rows
    } cases[] = {
        {"balancete/2019-3-15", 200, true, 10},
        {"balancete/2019-03-05", 200, true, 10},
        {"balancete/2019-3-15?loja=1", 200, true, 10}, // signed with its query string
        {"balancete/detalhamento/balvendas/arvela/2019-3-01/2019-3-15", 200, true, 25},
        {"balancete/detalhamento/BalVendas/PV-Corina/2019-3-1/2019-3-15", 200, true, 25},
        {"balancete/detalhamento/balvendas/lojanova/2019-3-01/2019-3-15", 200, true, 0},
        {"balancete/2019-13-15", 400, false, 0},
        {"balancete/2019-2-29", 400, false, 0},
        {"balancete/ontem", 400, false, 0},
        {"balancete/detalhamento/balvendas/arvela/2019-3-01/2019-3-32", 400, false, 0},
        {"balancete/detalhamento/balnada/arvela/2019-3-01/2019-3-15", 404, false, 0},
        {"balancete", 404, false, 0},
        {"clientes/1", 404, false, 0},
    };
    for (const auto& c : cases) {
        auto r = s.get(c.route);
        ASSERT_TRUE(r) << c.route;
        EXPECT_EQ(r->status, c.status) << c.route;
        simdjson::dom::element doc = parser().parse(r->body);
        EXPECT_EQ(doc["success"].get_bool().value(), c.success) << c.route;
        EXPECT_EQ(doc["status"].get_int64().value(), c.status) << c.route;
        if (!c.success) {
            EXPECT_FALSE(doc["message"].get_string().value().empty()) << c.route;
            continue;
        }
        // The array is taken from the first member whatever its key, so one check fits both
        // summaries and details. It relies on a successful reply having at least one member, even
        // when the array inside is empty.
        simdjson::dom::object data = doc["data"];
        EXPECT_EQ((*data.begin()).value.get_array().size(), c.rows) << c.route;
    }
    // Leading zeros name the same day.
    EXPECT_EQ(s.get("balancete/2019-3-5")->body, s.get("balancete/2019-03-05")->body);

    // This request carries no Authorization header, yet the expected answer is 404 rather than
    // 401, still with the JSON failure body.
    auto outside = s.client().Get("/velmora/v1/outra/balancete/2019-3-15");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
    EXPECT_NE(outside->body.find("\"success\":false"), std::string::npos);
}

TEST(DemoServer, DetailRepliesAreChunkedAndTheLogKeepsNoSecret) {
    RunningServer s({1, 2000});
    const std::string route = "balancete/detalhamento/balfaturamento/osterna/2019-3-01/2019-3-15";
    auto r = s.get(route);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Transfer-Encoding"), "chunked");
    // The client has already joined the chunks, so the body parses as one document.
    EXPECT_EQ(parser().parse(r->body)["count"].get_int64().value(), 2000);
    s.get("balancete/2019-3-15");
    s.client().Get(std::string(kBasePath) + "/balancete/2019-3-15",
                   {{"Authorization", "Basic " + lumeto::crypto::base64Encode("admin:senha")}});
    // The log is a plain string stream with no locking of its own, so the server is stopped before
    // its text is read.
    s.server->stop();

    const std::string log = s.log.str();
    // The logged size is that of the body, without the chunk framing.
    EXPECT_NE(log.find("GET " + std::string(kBasePath) + "/" + route + " 200 " +
                       std::to_string(r->body.size()) + " bytes"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("/balancete/2019-3-15 401 "), std::string::npos) << log;
    for (const char* secret : {"Digest", "response", "YWNjuC87p1SnnFZ=", "Basic"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST(DemoServer, CompressesOnlyWhenToldAndAsked) {
    const std::string detail = "balancete/detalhamento/balfaturamento/osterna/2019-3-01/2019-3-15";
    const struct {
        bool compress;
        const char* accept;
        const char* coding; // what the reply says it is
    } cases[] = {
        {true, "gzip, deflate", "gzip"},
        {true, "deflate", "deflate"},
        {true, "br", ""},
        {true, "", ""},
        {true, "gzip;q=0", ""},
        {false, "gzip, deflate", ""},
    };
    for (const auto& c : cases) {
        // Compression is fixed when the server is built, so each case needs a new one.
        RunningServer s({1, 500}, 0, c.compress);
        for (const std::string& route : {detail, std::string("balancete/2019-3-15")}) {
            SCOPED_TRACE(std::string(c.accept) + " " + route);
            auto client = s.client();
            // Keeps the body as it came over the wire; otherwise the client would inflate it and
            // the size comparison below would mean nothing.
            client.set_decompress(false);
            httplib::Headers headers = {{"Authorization", moduleDigest("GET", route)}};
            // An empty entry means the header is left out, not sent with an empty value.
            if (*c.accept)
                headers.emplace("Accept-Encoding", c.accept);
            auto r = client.Get(std::string(kBasePath) + "/" + route, headers);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 200);
            // A missing header reads as an empty string, so an empty coding asserts that the reply
            // is not marked as encoded.
            EXPECT_EQ(r->get_header_value("Content-Encoding"), c.coding);
            std::string body = r->body;
            if (*c.coding) {
                // Inflated here, as a client would: one whole stream.
                z_stream z{};
                // In zlib, 15 is the largest window with a zlib wrapper, and adding 16 selects the
                // gzip wrapper, giving 31.
                inflateInit2(&z, std::string(c.coding) == "gzip" ? 31 : 15);
                // The 64 MiB buffer lets a single Z_FINISH call take the whole output.
                // Z_STREAM_END then proves that the stream is complete, trailer included.
                std::string out(64 << 20, '\0');
                z.next_in = reinterpret_cast<Bytef*>(body.data());
                z.avail_in = static_cast<uInt>(body.size());
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
                out.resize(z.total_out);
                inflateEnd(&z);
                EXPECT_LT(body.size() * 2, out.size());
                body = out;
            }
            EXPECT_TRUE(parser().parse(body)["success"].get_bool().value());
        }
    }
}

TEST(DemoServer, LatencyDelaysEveryAnswer) {
    RunningServer s({}, 150);
    // Taken after the server is up, so startup time cannot satisfy the check. Only the lower bound
    // is tested, as a slow machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    auto r = s.get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

} // namespace
