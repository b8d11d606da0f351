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

namespace {

constexpr const char* kEnvironment = "VELMORA_PASSWORD";

const char* environmentPassword() {
    const char* env = std::getenv(kEnvironment);
    return env && *env ? env : nullptr;
}

} // namespace

std::string cleanPassword(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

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
    std::string password = cleanPassword(line);
    if (password.empty())
        throw SecretError("O arquivo de senha '" + path +
                          "' está vazio ou só tem espaços: grave a senha na primeira linha.");
    return password;
}

std::optional<std::string> servicePassword(const std::string& passwordFile) {
    if (const char* env = environmentPassword()) {
        std::string password = cleanPassword(env);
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
