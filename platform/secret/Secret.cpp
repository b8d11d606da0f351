/*
 * Finds the service password and hands it over cleaned, or throws SecretError when a source is
 * named but cannot be used. servicePassword tries the environment first and turns to the file
 * second; readPasswordFile checks the file's kind and permissions before it opens it.
 * passwordSource repeats that order of sources without reading the file, so the two must change
 * together or a message would name the wrong source.
 */
#include "platform/secret/Secret.h"
#ifdef _WIN32
#include "platform/secret/SecretWin32.h"
#endif

#include "platform/fs/FilePaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lumeto::secret {

namespace {

constexpr const char* kEnvironment = "VELMORA_PASSWORD";

// An empty variable counts as unset here, so both callers go on to the file. One holding just
// blanks is returned and refused later.
const char* environmentPassword() {
    const char* env = std::getenv(kEnvironment);
    return env && *env ? env : nullptr;
}

} // namespace

std::string cleanPassword(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Leading blanks stay, as they may belong to the password: "  ab \r\n" gives "  ab".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

std::string readPasswordFile(const std::string& path) {
    const std::string name = fs::shown(path);
#ifdef _WIN32
    // Windows keeps no group and other bits: its access list tells instead.
    const fs::Entry entry = fs::entryAt(path);
    if (entry == fs::Entry::Missing)
        throw SecretError("Não foi possível ler o arquivo de senha '" + name +
                          "': " + fs::reason(errno));
    if (entry != fs::Entry::File)
        throw SecretError("O arquivo de senha '" + name + "' não é um arquivo comum.");
    if (const std::string problem = othersMayRead(path); !problem.empty())
        throw SecretError(problem);
#else
    struct stat st {};
    // stat follows symbolic links, so the kind and the mode tested below are those of the target.
    if (::stat(path.c_str(), &st) != 0)
        throw SecretError("Não foi possível ler o arquivo de senha '" + name +
                          "': " + fs::reason(errno));
    if (!S_ISREG(st.st_mode))
        throw SecretError("O arquivo de senha '" + name + "' não é um arquivo comum.");
    // A single group or other bit is enough to refuse: 0640 leaves 0040 under the mask, 0600
    // leaves 0.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw SecretError("O arquivo de senha '" + name +
                          "' pode ser lido ou alterado por outros usuários; "
                          "restrinja-o ao dono (chmod 600).");
#endif
    std::string bytes;
    if (!fs::readFile(path, bytes))
        throw SecretError("Não foi possível ler o arquivo de senha '" + name + "'.");
    // The first line, as users save it, is the password.
    std::string password = cleanPassword(std::string_view(bytes).substr(0, bytes.find('\n')));
    // Without a line end, find gives npos and the whole file is the line. A blank first line is
    // refused even when text follows it.
    if (password.empty())
        throw SecretError("O arquivo de senha '" + name +
                          "' está vazio ou só tem espaços: grave a senha na primeira linha.");
    return password;
}

std::optional<std::string> servicePassword(const std::string& passwordFile) {
    if (const char* env = environmentPassword()) {
        std::string password = cleanPassword(env);
        // A blank variable stops here instead of falling back to the file, which would hide the
        // mistake.
        if (password.empty())
            throw SecretError(std::string(kEnvironment) +
                              " só tem espaços: defina a senha ou remova a variável.");
        return password;
    }
    if (!passwordFile.empty())
        return readPasswordFile(passwordFile);
    return std::nullopt;
}

std::string passwordSource(const std::string& passwordFile) {
    if (environmentPassword())
        return kEnvironment;
    if (!passwordFile.empty())
        return "o arquivo de senha '" + passwordFile + "'";
    return {};
}

} // namespace lumeto::secret
