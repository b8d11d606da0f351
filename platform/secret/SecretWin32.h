#pragma once

#include <string>

namespace lumeto::secret {

// Why the file's access list lets someone other than its owner, SYSTEM or the
// Administrators read or change it (in Portuguese, naming the file); empty
// when it does not. A file system that keeps no access lists (FAT, exFAT)
// cannot tell, and is refused as such.
std::string othersMayRead(const std::string& path);

} // namespace lumeto::secret
