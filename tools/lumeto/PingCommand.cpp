/*
 * Runs the ping command: it fills a connection from the options, tests it once, prints the result
 * and returns 0 only if connected. The reason for a failure is the client's own error if OnError
 * caught one, else the message in the service's reply, else a fixed text.
 */
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "platform/format/ServiceText.h"
#include "platform/json/JsonValue.h"
#include "velmora/Velmora.Connection.h"

#include <iostream>

namespace lumeto::cli {

namespace {

// Why a test that reached the service was not accepted.
std::string refusal(const velmora::TVelmoraConnection& connection) {
    const std::string& body = connection.DB() ? connection.DB()->LastMessage() : std::string();
    // A body that is not a JSON object, or is an empty one, counts as no answer to the test.
    const auto reply = json::Value::tryParse(body);
    if (!reply || !reply->isObject() || reply->isEmptyObject())
        return "o serviço não respondeu ao teste de conexão";
    if (const auto message = reply->get("message"); message && !message->text().empty())
        return text::inertText(message->text()) + connection.DB()->LoginHint();
    return "o serviço recusou o teste de conexão" + connection.DB()->LoginHint();
}

} // namespace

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
    // The connection's own value is the fallback, so leaving out --user or --realm keeps its
    // default.
    connection.AuthUser = args.value("user", connection.AuthUser);
    connection.Realm = args.value("realm", connection.Realm);
    connection.AuthPassword = servicePassword(args);
    connection.PasswordSource = passwordSource(args);
    connection.CAFile = caFile(args);

    // The connection test itself never says why it failed: the client's
    // failure, or the service's own refusal, does.
    std::string failure;
    // Set before the test starts, or its error would be missed; if several arrive, the last one is
    // kept.
    connection.OnError = [&](velmora::TDB&, const std::string&, const std::string& message) {
        failure = message;
    };
    connection.SetConnected(true);
    // Both lines are printed whether or not the test passed; the reason goes to standard error.
    std::cout << "Connected: " << (connection.Connected() ? "true" : "false") << "\n"
              << "Message: " << text::inertText(connection.Message()) << std::endl;
    if (connection.Connected())
        return 0;
    std::cerr << "lumeto: sem conexão com " << connection.URL << ": "
              << (failure.empty() ? refusal(connection) : text::inertText(failure)) << std::endl;
    return 1;
}

} // namespace lumeto::cli
