#pragma once

#include <string>
#include <string_view>

namespace lumeto::memtable::detail {

// The primary sort key of a text as a Portuguese reader orders it: letters
// without case or accent ("Água" sorts with "agua", before "Bola"; "Ç" with
// "c"). Other characters stay as they are. Ties are broken by the bytes.
std::string collationKey(std::string_view text);

} // namespace lumeto::memtable::detail
