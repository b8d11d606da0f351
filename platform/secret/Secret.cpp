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
    if (::stat(path.c_str(), &st) != 0)
        throw SecretError("Não foi possível ler o arquivo de senha '" + name +
                          "': " + fs::reason(errno));
    if (!S_ISREG(st.st_mode))
        throw SecretError("O arquivo de senha '" + name + "' não é um arquivo comum.");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw SecretError("O arquivo de senha '" + name +
                          "' pode ser lido ou alterado por outros usuários; "
                          "restrinja-o ao dono (chmod 600).");
#endif
    std::string bytes;
    if (!fs::readFile(path, bytes))
        throw SecretError("Não foi possível ler o arquivo de senha '" + name + "'.");
    // The first line is the password, whatever line end it has.
    std::string line = bytes.substr(0, bytes.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

std::optional<std::string> servicePassword(const std::string& passwordFile) {
    if (const char* env = std::getenv("VELMORA_PASSWORD"); env && *env)
        return std::string(env);
    if (!passwordFile.empty())
        return readPasswordFile(passwordFile);
    return std::nullopt;
}

} // namespace lumeto::secret
