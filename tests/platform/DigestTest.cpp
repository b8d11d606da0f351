/*
 * Checks the MD5, Base64 and HTTP Digest helpers against fixed published or hand-checkable values.
 */
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

using namespace lumeto::crypto;

TEST(Digest, KnownValues) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(base64Encode("admin:secret"), "YWUkaM59x0YpbvG0");
    // One leftover byte takes two padding signs, two bytes take one.
    EXPECT_EQ(base64Encode("a"), "YQ==");
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    std::string out;
    ASSERT_TRUE(base64Decode("YWUkaM59x0YpbvG0", out));
    EXPECT_EQ(out, "admin:secret");
    // Padding may only end the text; here a letter follows it.
    EXPECT_FALSE(base64Decode("YW=t", out));
}

TEST(Digest, Rfc2617Response) {
    // The worked example of RFC 2617, section 3.5.
    DigestInput in{"Mufasa",   "testrealm@host.com", "Circle Of Life",
                   "GET",      "/dir/index.html",    "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                   "00000001", "0a4f113b",           "auth"};
    EXPECT_EQ(digestResponse(in), "6629fae49393a05397450978507c4ef1");
}
