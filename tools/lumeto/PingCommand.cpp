#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "platform/secret/Secret.h"
#include "velmora/Velmora.Connection.h"

#include <iostream>

namespace lumeto::cli {

int runPing(const std::vector<std::string>& words) {
    const Args args(words,
                    {{"url", true}, {"user", true}, {"realm", true}, {"password-file", true}});
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);

    velmora::TVelmoraConnection connection;
    connection.URL = args.required("url");
    while (connection.URL.size() > 1 && connection.URL.back() == '/')
        connection.URL.pop_back(); // the test request appends "//" itself
    connection.AuthUser = args.value("user", connection.AuthUser);
    connection.Realm = args.value("realm", connection.Realm);
    std::optional<std::string> password;
    try {
        password = secret::servicePassword(args.value("password-file", ""));
    } catch (const secret::SecretError& e) {
        throw UsageError(e.what());
    }
    if (!password)
        throw UsageError("senha do serviço não informada: defina VELMORA_PASSWORD ou use "
                         "--password-file ARQUIVO");
    connection.AuthPassword = *password;

    connection.SetConnected(true);
    std::cout << "Connected: " << (connection.Connected() ? "true" : "false") << "\n"
              << "Message: " << connection.Message() << std::endl;
    return connection.Connected() ? 0 : 1;
}

} // namespace lumeto::cli
