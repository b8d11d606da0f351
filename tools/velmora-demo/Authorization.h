#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto::demo {

struct Credentials {
    std::string user;
    std::string password;
    std::string realm = "Velmora";
};

// The name=value pairs of a Digest header, names lower-cased; nullopt when the
// text is not a Digest value.
std::optional<std::map<std::string, std::string>> parseDigest(std::string_view header);

// Whether an "Authorization" value admits the request. The client signs
// without a challenge (empty nonce, qop auth) and with the route as uri, so
// the check recomputes the response from our own password and requires the
// signed uri to be the route actually requested. Basic is accepted too.
bool authorized(std::string_view header, std::string_view method, std::string_view route,
                const Credentials& credentials);

} // namespace lumeto::demo
