#pragma once

#include "platform/http/HttpRequest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeto::http {

// What the user reads when a request fails: one Portuguese sentence that
// names the service's address ("127.0.0.1:8002") and says what happened,
// never the transfer library's own English.

// A failure the transfer library reported, by its code (a CURLcode) and the
// system's errno of the socket; badScheme for an address that is no HTTP.
Error transportFailure(int curlCode, long osErrno, std::string_view where, long connectTimeoutMs,
                       bool badScheme);
// No byte for readTimeoutMs once connected.
Error readTimeoutFailure(std::string_view where, long readTimeoutMs);
// The transfer moved fewer than bytesPerSecond over a window of windowMs.
Error slowFailure(std::string_view where, std::int64_t bytesPerSecond, long windowMs);
// The connection closed before the reply's headers ended.
Error cutHeadersFailure(std::string_view where);
// A status that says the request failed, where nothing more came with it
// than the status itself: "O serviço em 127.0.0.1:8002 respondeu 401: não
// autorizado".
std::string statusFailure(int status, std::string_view where);

} // namespace lumeto::http
