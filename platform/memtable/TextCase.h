#pragma once

#include <string>
#include <string_view>

namespace lumeto::memtable {

// UTF-8 text with its small letters in capitals: a-z and the accented letters
// of Latin-1 (à..þ, ÿ), which is what Portuguese text holds; every other
// character stays as it is. The filter language's upper() uses it, and the
// filter box writes typed values with it, so both sides agree.
std::string upperCase(std::string_view text);

} // namespace lumeto::memtable
