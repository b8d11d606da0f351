/*
 * Prints each library open or close report on standard error, then passes it to a single observer,
 * which setLibStateObserver replaces and an empty function turns off.
 */
#include "tools/krv-host/HostExports.h"

#include <cstdio>
#include <utility>

namespace krv {
namespace {
LibStateObserver& observer() {
    // Built on first use, so it exists however early a report arrives.
    static LibStateObserver o;
    return o;
}
} // namespace

void setLibStateObserver(LibStateObserver o) {
    observer() = std::move(o);
}
} // namespace krv

extern "C" void SetLibOpen(std::int32_t token) {
    std::fprintf(stderr, "SetLibOpen %d\n", int(token));
    std::fflush(stderr);
    if (krv::observer())
        krv::observer()(true, token);
}

extern "C" void ResetLibOpen(std::int32_t token) {
    std::fprintf(stderr, "ResetLibOpen %d\n", int(token));
    std::fflush(stderr);
    if (krv::observer())
        krv::observer()(false, token);
}
