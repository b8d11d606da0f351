#pragma once

#include "tools/velmora-demo/JsonOut.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeto::demo {

// A successful reply up to its "data" value:
// {"success":true,"status":200,"count":N,"message":"...","data":
void writeEnvelopeHead(JsonOut& out, std::int64_t count, std::string_view message);
// Closes what writeEnvelopeHead opened.
void writeEnvelopeTail(JsonOut& out);

// A whole reply with "data" {}: the connection test, or a failure with its status.
std::string envelope(bool success, int status, std::string_view message);

} // namespace lumeto::demo
