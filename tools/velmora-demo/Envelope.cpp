/*
 * Wraps reply data in the service's JSON object: a reply sent in pieces writes the head, its own
 * data value and then the tail, while one without data is built whole.
 */
#include "tools/velmora-demo/Envelope.h"

namespace lumeto::demo {

void writeEnvelopeHead(JsonOut& out, std::int64_t count, std::string_view message) {
    out.raw("{").key("success").boolean(true);
    out.raw(",").key("status").integer(200);
    out.raw(",").key("count").integer(count);
    out.raw(",").key("message").string(message);
    out.raw(",").key("data");
}

void writeEnvelopeTail(JsonOut& out) {
    out.raw("}");
}

std::string envelope(bool success, int status, std::string_view message) {
    std::string text;
    JsonOut out(text);
    out.raw("{").key("success").boolean(success);
    out.raw(",").key("status").integer(status);
    out.raw(",").key("count").integer(0);
    out.raw(",").key("message").string(message);
    // The inner braces are the empty data object; the last one closes the reply.
    out.raw(",").key("data").raw("{}}");
    return text;
}

} // namespace lumeto::demo
