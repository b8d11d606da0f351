// velmora-demo: a local data service that speaks the module's wire format
// over generated books of the ten stores.

#include "platform/secret/Secret.h"
#include "resources/BalanceRecord.h"
#include "site/Stores.h"
#include "tools/UsageError.h"
#include "tools/velmora-demo/DemoDates.h"
#include "tools/velmora-demo/DemoServer.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace lumeto::demo;

// The defaults named here are plain text. Only admin is set in parse; the others come from
// ServerOptions, so a changed default has to be changed here too.
constexpr const char* kUsage =
    "Uso: velmora-demo [opções]\n"
    "  --listen ENDEREÇO:PORTA  onde escutar (padrão 127.0.0.1:8002; porta 0 escolhe uma livre)\n"
    "  --seed N                 semente dos dados gerados (padrão 1)\n"
    "  --rows N                 linhas por resposta de detalhamento (padrão 300)\n"
    "  --latency-ms N           atraso simulado por requisição (padrão 0)\n"
    "  --gzip                   comprime as respostas (gzip ou deflate) quando o cliente pede\n"
    "  --sem-registro LOJA:DATA o balancete de DATA (ano-mês-dia) sai sem o registro da LOJA\n"
    "                           (código, como pelvano); pode repetir\n"
    "  --sem-campo LOJA:CAMPO   os registros da LOJA saem sem o membro CAMPO (como\n"
    "                           arvela:estoqueEntradas); pode repetir\n"
    "  --user NOME              usuário aceito (padrão admin)\n"
    "  --realm NOME             realm do Digest (padrão Velmora)\n"
    "  --password-file ARQUIVO  arquivo com a senha, legível só pelo dono\n"
    "A senha vem de VELMORA_PASSWORD ou de --password-file; nunca da linha de comando.\n";

using lumeto::tools::UsageError;

// Reads the whole text as an integer from min to max, both included. stoll stops at the first
// character it can't use, so used is compared with the length: "80x" gives 2 against 3 and is
// refused.
std::int64_t number(std::string_view option, const std::string& text, std::int64_t min,
                    std::int64_t max) {
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used);
    } catch (const std::exception&) {
        // Text without a number, or one too large for long long, makes stoll throw. A used of 0
        // then fails the length test below, except for an empty text, which is why that has a test
        // of its own.
        used = 0;
    }
    if (used != text.size() || text.empty() || v < min || v > max)
        throw UsageError("Valor inválido para " + std::string(option) + ": '" + text +
                         "' (esperado um inteiro de " + std::to_string(min) + " a " +
                         std::to_string(max) + ")");
    return v;
}

// What the command line yields. The file name stays apart from the server's options because main
// first has to turn it into the password they carry.
struct Options {
    ServerOptions server;
    std::string passwordFile;
};

// Options without a value are handled before the check for a following argument; the rest take the
// next argument as theirs. A repeated option keeps its last value, except the two --sem options,
// which add an entry each time.
Options parse(int argc, char** argv) {
    Options o;
    o.server.credentials.user = "admin";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        // Both spellings are caught here so that the user learns where a password goes;
        // --password-file matches neither test and goes on.
        if (arg == "--password" || arg.rfind("--password=", 0) == 0)
            throw UsageError("A senha não é aceita na linha de comando: use VELMORA_PASSWORD "
                             "ou --password-file");
        if (arg == "--gzip") {
            o.server.compress = true;
            continue;
        }
        // An unknown option in last place ends here too, so the message names both cases.
        if (i + 1 >= argc)
            throw UsageError("Opção desconhecida ou sem valor: " + std::string(arg));
        const std::string value = argv[++i];
        if (arg == "--listen") {
            // The last colon marks the port, so an IPv6 address keeps its own colons: "[::1]:8002"
            // gives port 8002 and the host "[::1]", which loses its brackets below.
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw UsageError("Endereço inválido para --listen: '" + value +
                                 "' (esperado ENDEREÇO:PORTA)");
            std::string host = value.substr(0, colon);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            o.server.host = host;
            o.server.port = static_cast<int>(number(arg, value.substr(colon + 1), 0, 65535));
        } else if (arg == "--seed") {
            o.server.data.seed = static_cast<std::uint64_t>(
                number(arg, value, 0, std::numeric_limits<std::int64_t>::max()));
        } else if (arg == "--rows") {
            o.server.data.rowsPerReply = number(arg, value, 1, 100'000'000);
        } else if (arg == "--latency-ms") {
            o.server.latencyMs = static_cast<int>(number(arg, value, 0, 600'000));
        } else if (arg == "--sem-registro") {
            const auto colon = value.find(':');
            // Without a colon, substr takes the whole value as the store, but date stays empty and
            // the value is refused below.
            const int store = lumeto::site::storeIndex(value.substr(0, colon));
            const auto date = colon == std::string::npos
                                  ? std::nullopt
                                  : parseRouteDate(std::string_view(value).substr(colon + 1));
            if (store < 0 || !date)
                throw UsageError("Valor inválido para --sem-registro: '" + value +
                                 "' (esperado LOJA:ANO-MÊS-DIA, como pelvano:2019-3-14)");
            o.server.missing.push_back({store, *date});
        } else if (arg == "--sem-campo") {
            const auto colon = value.find(':');
            const int store = lumeto::site::storeIndex(value.substr(0, colon));
            // The position of the member in balanceFields(), found by its exact name; -1 remains
            // when the colon is missing or no name matches.
            int field = -1;
            if (colon != std::string::npos) {
                const auto fields = lumeto::resources::balanceFields();
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (fields[i].name == std::string_view(value).substr(colon + 1))
                        field = static_cast<int>(i);
            }
            if (store < 0 || field < 0)
                throw UsageError("Valor inválido para --sem-campo: '" + value +
                                 "' (esperado LOJA:CAMPO, como arvela:estoqueEntradas)");
            o.server.missingMembers.push_back({store, field});
        } else if (arg == "--user") {
            o.server.credentials.user = value;
        } else if (arg == "--realm") {
            o.server.credentials.realm = value;
        } else if (arg == "--password-file") {
            o.passwordFile = value;
        } else {
            throw UsageError("Opção desconhecida: " + std::string(arg));
        }
    }
    // Tested after the loop, so that the last --user counts.
    if (o.server.credentials.user.empty())
        throw UsageError("O usuário não pode ser vazio");
    return o;
}

} // namespace

// Exits with 2 when the options or the password can't be used, 1 when the server throws, and 0
// after a stop signal. The password is settled before the server is built.
int main(int argc, char** argv) {
    Options o;
    try {
        o = parse(argc, argv);
        const auto password = lumeto::secret::servicePassword(o.passwordFile);
        if (!password || password->empty()) {
            std::cerr << "velmora-demo: nenhuma senha definida: defina VELMORA_PASSWORD ou use "
                         "--password-file\n";
            return 2;
        }
        o.server.credentials.password = *password;
    } catch (const UsageError& e) {
        // A mistake on the command line is answered with the usage text; a password that can't be
        // read gets its message alone.
        std::cerr << "velmora-demo: " << e.what() << "\n\n" << kUsage;
        return 2;
    } catch (const lumeto::secret::SecretError& e) {
        std::cerr << "velmora-demo: " << e.what() << '\n';
        return 2;
    }

    // The signals are taken by sigwait below, never by a handler that would
    // interrupt the server's threads; the threads started later inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before the server starts its threads: a thread with these signals unblocked
    // could take one, and the default action would end the process without reaching server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up in the middle of a long reply must not end the service.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        DemoServer server(o.server, &std::cerr);
        // The message prints the returned port, as the one in the options may be the 0 that asks
        // for a free port.
        const int port = server.start();
        std::cerr << "velmora-demo: escutando em http://" << o.server.host << ':' << port
                  << kBasePath << " (semente " << o.server.data.seed << ", "
                  << o.server.data.rowsPerReply << " linhas por detalhamento)" << std::endl;
        int signal = 0;
        // Holds the main thread until SIGINT or SIGTERM arrives. One sent during start-up stays
        // pending and is taken here at once.
        sigwait(&stopSignals, &signal);
        std::cerr << "velmora-demo: encerrando" << std::endl;
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "velmora-demo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
