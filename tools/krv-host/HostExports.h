#pragma once

#include <cstdint>
#include <functional>

// What the host's exports report besides their line on standard error: the
// window shows which module opening is current.
namespace krv {
using LibStateObserver = std::function<void(bool open, std::int32_t token)>;
void setLibStateObserver(LibStateObserver observer);
} // namespace krv

// The host's exports, found by name by the module (see krv-host.dynlist).
extern "C" {
__attribute__((visibility("default"))) void SetLibOpen(std::int32_t token);
__attribute__((visibility("default"))) void ResetLibOpen(std::int32_t token);
}
