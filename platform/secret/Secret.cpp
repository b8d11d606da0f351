#include "platform/secret/Secret.h"
#ifdef _WIN32
#include "platform/secret/SecretWin32.h"
#endif

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace lumeto::secret {

std::string readPasswordFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw SecretError("Não foi possível ler o arquivo de senha '" + path +
                          "': " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw SecretError("O arquivo de senha '" + path + "' não é um arquivo comum.");
#ifdef _WIN32
    // Windows keeps no group and other bits: its access list tells instead.
    if (const std::string problem = othersMayRead(path); !problem.empty())
        throw SecretError(problem);
#else
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw SecretError("O arquivo de senha '" + path +
                          "' pode ser lido ou alterado por outros usuários; "
                          "restrinja-o ao dono (chmod 600).");
#endif
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SecretError("Não foi possível ler o arquivo de senha '" + path + "'.");
    std::string line;
    std::getline(in, line);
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
