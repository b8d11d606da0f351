#pragma once

#include "tools/UsageError.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
class TDB;
}

namespace lumeto::cli {

using tools::UsageError;

struct OptionSpec {
    std::string name; // without the leading "--"
    bool takesValue = false;
};

// The words after the command name: positional arguments and --options
// ("--name value" or "--name=value"). Only the listed options are accepted.
class Args {
public:
    Args(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs);

    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback) const;
    // A required option.
    std::string required(const std::string& name) const;
    // A positive integer option, or fallback when absent.
    int positive(const std::string& name, int fallback) const;
    // A usage error for any of these file options given without a name.
    void requireFileNames(std::initializer_list<const char*> names) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
};

// Options shared by every command that talks to the service.
std::vector<OptionSpec> connectionOptions();

// --url without trailing "/", and the service password (VELMORA_PASSWORD or
// --password-file, never the command line); usage errors when missing.
std::string serviceUrl(const Args& args);
std::string servicePassword(const Args& args);
// Where servicePassword takes it from, for a refused login's message.
std::string passwordSource(const Args& args);
// Extra CA certificates for HTTPS: --ca-file, else LUMETO_CA_FILE, as the module's setting.
std::string caFile(const Args& args);

// The client of the service from --url, --user (admin), --realm (Velmora),
// --basic, --timeout, --ca-file and the password (VELMORA_PASSWORD or --password-file,
// never the command line).
std::unique_ptr<velmora::TDB> connect(const Args& args);

} // namespace lumeto::cli
