/*
 * Checks how the demo service decides whether a request may pass, first on the functions alone and
 * then over HTTP. Headers are built by the support code the way the client signs them, and
 * authorized compares them with the method, route and credentials of the request. The rejected
 * cases each change one thing, so that a failure points to one check. The last test confirms that
 * the running server turns a rejection into a 401 with a JSON body.
 */
#include "tools/velmora-demo/Authorization.h"
#include "tests/tools/velmora-demo/DemoTestSupport.h"

#include <gtest/gtest.h>

using namespace lumeto::demo;
using namespace lumeto::demo::test;

namespace {

const std::string kRoute = "balancete/2019-3-15";

TEST(Authorization, AcceptsTheModulesDigestAndBasic) {
    EXPECT_TRUE(authorized(moduleDigest("GET", kRoute), "GET", kRoute, kCredentials));
    EXPECT_TRUE(authorized(moduleDigest("GET", "/"), "GET", "/", kCredentials));
    EXPECT_TRUE(authorized(moduleDigest("OPTIONS", "/", kCredentials, "00000007"), "OPTIONS", "/",
                           kCredentials));
    EXPECT_TRUE(
        authorized("Basic " + lumeto::crypto::base64Encode("admin:" + kCredentials.password), "GET",
                   kRoute, kCredentials));
}

TEST(Authorization, RejectsWhatDoesNotMatch) {
    Credentials wrongPassword = kCredentials;
    wrongPassword.password = "ffffffffffffffffffffffffffffffff";
    Credentials wrongUser = kCredentials;
    wrongUser.user = "operador";
    // The uri is changed after signing, and the case below also asks for the 16th. Header and
    // request therefore agree, and only the signature gives the change away. The next case is the
    // reverse: an intact header used for another route.
    std::string alteredUri = moduleDigest("GET", kRoute);
    alteredUri.replace(alteredUri.find(kRoute), kRoute.size(), "balancete/2019-3-16");

    const struct {
        const char* why;
        std::string header;
        std::string method;
        std::string route;
    } cases[] = {
        {"wrong password", moduleDigest("GET", kRoute, wrongPassword), "GET", kRoute},
        {"unknown user", moduleDigest("GET", kRoute, wrongUser), "GET", kRoute},
        {"uri altered after signing", alteredUri, "GET", "balancete/2019-3-16"},
        {"signature of another route", moduleDigest("GET", kRoute), "GET", "balancete/2019-3-16"},
        {"signature of another method", moduleDigest("OPTIONS", kRoute), "GET", kRoute},
        {"missing header", "", "GET", kRoute},
        {"bare word", "Digest", "GET", kRoute},
        {"Basic with wrong password", "Basic " + lumeto::crypto::base64Encode("admin:x"), "GET",
         kRoute},
        {"Basic that is no Base64", "Basic %%%", "GET", kRoute},
        {"unknown scheme", "Bearer abc", "GET", kRoute},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(authorized(c.header, c.method, c.route, kCredentials)) << c.why;
}

TEST(Authorization, ParsesQuotedAndBareDigestValues) {
    // The values cover an escaped quote, a bare value without quotes, and a comma inside quotes
    // that must not end the pair.
    const auto p = parseDigest(R"(Digest username="a\"b", nc=00000001, uri="x, y", qop="auth")");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->at("username"), "a\"b");
    EXPECT_EQ(p->at("nc"), "00000001");
    EXPECT_EQ(p->at("uri"), "x, y");
    // An unclosed quote and a repeated key make the whole header invalid; there is no first or
    // last uri to choose between.
    EXPECT_FALSE(parseDigest(R"(Digest uri="open)"));
    EXPECT_FALSE(parseDigest(R"(Digest uri="a", uri="b")"));
}

TEST(Authorization, ServerAnswers401WithAnEnvelope) {
    RunningServer s;
    auto c = s.client();
    const std::string url = std::string(kBasePath) + "/" + kRoute;
    // The first request has no credentials, and the second is correctly signed, but for the 16th
    // while the URL asks for the 15th.
    for (const httplib::Headers& headers :
         {httplib::Headers{},
          httplib::Headers{{"Authorization", moduleDigest("GET", "balancete/2019-3-16")}}}) {
        auto r = c.Get(url, headers);
        // httplib gives an empty result when no response arrived, so this must hold before r is
        // dereferenced.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
        EXPECT_NE(r->body.find("\"success\":false"), std::string::npos);
        EXPECT_NE(r->body.find("\"message\":"), std::string::npos);
    }
    // The same route answers 200 here, so the refusals above come from the headers and not from
    // the route.
    auto ok = s.get(kRoute);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
}

} // namespace
