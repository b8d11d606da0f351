#pragma once

#include <stdexcept>

namespace lumeto::tools {

// A wrong command line, in Portuguese: each tool prints it with a hint to its
// --help and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace lumeto::tools
