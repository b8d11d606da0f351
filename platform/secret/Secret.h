#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto::secret {

// A password source that cannot be used (unreadable, open to others).
class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A password as users save it: a leading byte-order mark (Notepad) and
// trailing blanks and line ends are not part of it.
std::string cleanPassword(std::string_view text);

// Reads a password file, as ssh and .pgpass do: it must be a regular file
// that only its owner can read or write. The first line, cleaned, is the
// password. Throws SecretError with a Portuguese message naming the file
// otherwise, and when the password is empty or blank.
std::string readPasswordFile(const std::string& path);

// The service password: VELMORA_PASSWORD when set and not empty, else the
// file named by passwordFile when it is not empty, else nullopt. Both are
// cleaned; a blank one throws SecretError before any request is sent.
std::optional<std::string> servicePassword(const std::string& passwordFile);

// Where servicePassword takes the password from, as a refused login names
// it ("VELMORA_PASSWORD", "o arquivo de senha '/etc/lumeto/senha'"); empty
// when there is none. Never the password itself.
std::string passwordSource(const std::string& passwordFile);

} // namespace lumeto::secret
