/*
 * Decides whether the Authorization value of a request matches the configured user and password.
 * authorized compares a Basic token after decoding it; for other values it has parseDigest split
 * the header into a map, checks the fields it relies on, and then recomputes the response from its
 * own credentials. parseDigest reads the text without judging the values, so getting a map back
 * does not mean the request is admitted. No state is kept between calls.
 */
#include "tools/velmora-demo/Authorization.h"

#include "platform/crypto/Digest.h"
#include "platform/format/Text.h"

namespace lumeto::demo {

namespace {

// Needs a space right after the word, so "Digest" alone does not match. The size check comes first
// and keeps text[word.size()] in range.
bool startsWithWord(std::string_view text, std::string_view word) {
    if (text.size() <= word.size() || text[word.size()] != ' ')
        return false;
    return lumeto::text::equalsIgnoringCase(text.substr(0, word.size()), word);
}

void skipSeparators(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == ',' || s.front() == '\t'))
        s.remove_prefix(1);
}

} // namespace

std::optional<std::map<std::string, std::string>> parseDigest(std::string_view header) {
    if (!startsWithWord(header, "digest"))
        return std::nullopt;
    // Skips the six letters of the scheme and the space that startsWithWord has made sure of.
    std::string_view s = header.substr(7);
    std::map<std::string, std::string> params;
    for (skipSeparators(s); !s.empty(); skipSeparators(s)) {
        const auto eq = s.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return std::nullopt;
        std::string name;
        for (char c : s.substr(0, eq))
            if (c != ' ')
                name += lumeto::text::lowerAscii(c);
        s.remove_prefix(eq + 1);
        std::string value;
        if (!s.empty() && s.front() == '"') {
            s.remove_prefix(1);
            bool closed = false;
            while (!s.empty()) {
                const char c = s.front();
                s.remove_prefix(1);
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash takes the next character as it stands, so an escaped quote becomes
                // part of the value and does not end it.
                if (c == '\\' && !s.empty()) {
                    value += s.front();
                    s.remove_prefix(1);
                } else {
                    value += c;
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            // An unquoted value runs to the next comma or to the end of the text, since substr
            // accepts npos as a length. The comma is left for skipSeparators.
            const auto end = s.find(',');
            value = std::string(s.substr(0, end));
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            s.remove_prefix(end == std::string_view::npos ? s.size() : end);
        }
        if (!params.emplace(std::move(name), std::move(value)).second)
            return std::nullopt; // a repeated parameter is ambiguous
    }
    return params;
}

bool authorized(std::string_view header, std::string_view method, std::string_view route,
                const Credentials& credentials) {
    using namespace lumeto::crypto;
    // Unset credentials admit nobody; without this test an empty login could match them.
    if (credentials.user.empty() || credentials.password.empty())
        return false;
    if (startsWithWord(header, "basic")) {
        std::string decoded;
        std::string_view token = header.substr(6);
        while (!token.empty() && token.front() == ' ')
            token.remove_prefix(1);
        if (!base64Decode(token, decoded))
            return false;
        return secureEquals(decoded, credentials.user + ":" + credentials.password);
    }
    const auto p = parseDigest(header);
    if (!p)
        return false;
    auto get = [&](const char* name) -> std::string {
        const auto it = p->find(name);
        return it == p->end() ? std::string() : it->second;
    };
    const std::string algorithm = get("algorithm");
    if (!algorithm.empty() && algorithm != "MD5" && algorithm != "md5")
        return false;
    // A missing qop, nc, cnonce or response reads as empty and is turned down here; 32 is the
    // length of an MD5 digest in hex.
    if (get("qop") != "auth" || get("nc").empty() || get("cnonce").empty() ||
        get("response").size() != 32)
        return false;
    if (!secureEquals(get("username"), credentials.user) || get("realm") != credentials.realm)
        return false;
    // The signed uri must be the route of this request, else a signature
    // taken from one request would open any other.
    if (get("uri") != route)
        return false;
    DigestInput in;
    in.user = credentials.user;
    in.realm = credentials.realm;
    in.password = credentials.password;
    in.method = std::string(method);
    in.uri = std::string(route);
    in.nonce = get("nonce");
    in.nc = get("nc");
    in.cnonce = get("cnonce");
    return secureEquals(digestResponse(in), get("response"));
}

} // namespace lumeto::demo
