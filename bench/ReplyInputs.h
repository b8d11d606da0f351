#pragma once

#include "resources/DetailKinds.h"

#include <cstdint>
#include <string>

namespace lumeto::bench {

// The kind the load, filter and sort cases use: the sales lines of a store.
const resources::DetailKind& salesKind();

// A detail reply of the kind with that many rows over one year of one store,
// written by the demo service's generator; made once per size and kept.
const std::string& detailReply(const resources::DetailKind& kind, std::int64_t rows);

// Pins the Brazilian settings the replies are written for.
void useBrazilianSettings();

} // namespace lumeto::bench
