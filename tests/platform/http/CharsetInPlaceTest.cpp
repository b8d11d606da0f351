#include "platform/http/Charset.h"

#include <gtest/gtest.h>

#include <string>

namespace lumeto::http {
namespace {

// A body in hand is kept as it came when it is good, and decoded as the
// copying form decodes it otherwise.
TEST(CharsetInPlace, GoodBodiesAreKeptAndOthersDecodedAsBefore) {
    struct Case {
        std::string bytes;
        const char* charset;
        bool kept;
    };
    const Case cases[] = {
        {std::string(100, 'a') + "{\"nome\":\"Jo\xC3\xA3o\"}", "utf-8", true},
        {"plain ascii", "us-ascii", true},
        {"Jo\xE3o", "iso-8859-1", false},           // a Latin-1 byte
        {"Jo\xC3\xA3o \xFF", "", false},            // not UTF-8
        {"\xEF\xBB\xBF{}", "utf-8", false},         // the mark goes
        {"\xED\xA0\x80 surrogate", "utf-8", false}, // not a character
    };
    for (const Case& c : cases) {
        const std::string expected = decodeToUtf8(std::string_view(c.bytes), c.charset);
        std::string body = c.bytes;
        body.reserve(body.size() + 64);
        const char* before = body.data();
        const std::string out = decodeToUtf8(std::move(body), c.charset);
        EXPECT_EQ(out, expected) << c.bytes;
        EXPECT_EQ(out.data() == before, c.kept) << c.bytes;
    }
}

} // namespace
} // namespace lumeto::http
