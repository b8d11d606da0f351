#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto::file {

// Why a file could not be written, in Portuguese, naming the file.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes path the safe way: write fills a fresh temporary file beside it,
// whose data is then flushed to the disk before it replaces path in one
// step. When anything fails the temporary file is removed and path is left
// as it was. An existing file is replaced without asking; a new one gets
// the permissions the process gives new files. Paths are UTF-8. The
// temporary is named as Temporaries.h says; stale ones of an interrupted
// earlier run beside path are removed first.
void writeAtomically(const std::string& path,
                     const std::function<void(const std::string& tempPath)>& write);

// The same with the bytes in hand.
void writeAtomically(const std::string& path, std::string_view content);

} // namespace lumeto::file
