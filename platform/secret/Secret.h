#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace lumeto::secret {

// A password source that cannot be used (unreadable, open to others).
class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a password file, as ssh and .pgpass do: it must be a regular file
// that only its owner can read or write. The first line is the password
// (a trailing CR/LF is dropped). Throws SecretError with a Portuguese
// message naming the file otherwise.
std::string readPasswordFile(const std::string& path);

// The service password: VELMORA_PASSWORD when set, else the file named by
// passwordFile when it is not empty, else nullopt.
std::optional<std::string> servicePassword(const std::string& passwordFile);

} // namespace lumeto::secret
