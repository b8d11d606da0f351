#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "velmora/Velmora.Connection.h"

#include <iostream>

namespace lumeto::cli {

int runPing(const std::vector<std::string>& words) {
    const Args args(words, {{"url", true},
                            {"user", true},
                            {"realm", true},
                            {"password-file", true},
                            {"ca-file", true}});
    if (!args.positional().empty())
        throw UsageError("argumento a mais: " + args.positional()[0]);

    velmora::TVelmoraConnection connection;
    connection.URL = serviceUrl(args);
    connection.AuthUser = args.value("user", connection.AuthUser);
    connection.Realm = args.value("realm", connection.Realm);
    connection.AuthPassword = servicePassword(args);
    connection.CAFile = caFile(args);

    connection.SetConnected(true);
    std::cout << "Connected: " << (connection.Connected() ? "true" : "false") << "\n"
              << "Message: " << connection.Message() << std::endl;
    return connection.Connected() ? 0 : 1;
}

} // namespace lumeto::cli
