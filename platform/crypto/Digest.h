#pragma once

#include <string>
#include <string_view>

namespace lumeto::crypto {

// Lower-case hexadecimal MD5 of the bytes.
std::string md5Hex(std::string_view bytes);

// RFC 4648 Base64 with padding.
std::string base64Encode(std::string_view bytes);
// Decodes Base64; false when the text is not valid Base64.
bool base64Decode(std::string_view text, std::string& out);

// The fields of an RFC 2617 Digest response with qop=auth.
struct DigestInput {
    std::string user;
    std::string realm;
    std::string password;
    std::string method;
    std::string uri;
    std::string nonce;
    std::string nc; // 8 hexadecimal digits
    std::string cnonce;
    std::string qop = "auth";
};

// MD5(MD5(user:realm:password):nonce:nc:cnonce:qop:MD5(method:uri)).
std::string digestResponse(const DigestInput& in);

// Constant-time comparison for secrets and digests.
bool secureEquals(std::string_view a, std::string_view b);

} // namespace lumeto::crypto
