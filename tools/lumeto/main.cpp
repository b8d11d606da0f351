/*
 * Runs one command of the command-line tool. main turns the arguments into words, answers help and
 * version requests itself, and otherwise looks the first word up in the table from
 * lumeto::cli::commands() and passes the words after it to that entry's run. What run returns
 * becomes the exit code; an unknown command or a UsageError leaves with 2, another std::exception
 * with 1. Help goes to standard output, errors to standard error.
 */
#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "platform/file/Temporaries.h"
#include "platform/format/ServiceText.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printHelp(std::ostream& out) {
    out << "Uso: lumeto COMANDO [OPÇÕES]\n\n"
           "Ferramenta de linha de comando do Lumeto_Win sobre o serviço de dados.\n\n"
           "Comandos:\n";
    for (const auto& c : lumeto::cli::commands())
        out << "  " << c.name << "\t" << c.summary << "\n";
    out << "\nA senha do serviço vem de VELMORA_PASSWORD ou de --password-file ARQUIVO\n"
           "(arquivo legível só pelo dono); nunca da linha de comando.\n"
           "Use 'lumeto COMANDO --help' para as opções de um comando.\n"
           "Saída: 0 sucesso, 1 falha informada pelo serviço ou pela rede, 2 erro de uso.\n";
}

int usageError(const std::string& message) {
    std::cerr << "lumeto: " << message << "\nUse 'lumeto --help' para ver os comandos e opções."
              << std::endl;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A run stopped by a signal leaves the old file and no partial one beside it.
    lumeto::file::removeTemporariesOnSignals();
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty())
        return usageError("falta o comando");
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        printHelp(std::cout);
        return 0;
    }
    if (words[0] == "--version") {
        std::cout << "lumeto " << LUMETO_VERSION << " (produto " << LUMETO_PRODUCT_VERSION << ")"
                  << std::endl;
        return 0;
    }
    for (const auto& c : lumeto::cli::commands()) {
        if (words[0] != c.name)
            continue;
        const std::vector<std::string> rest(words.begin() + 1, words.end());
        // Help is looked for among all the remaining words before the command runs, so it wins
        // even where the word was meant as an option's value, and run is not called.
        for (const auto& w : rest) {
            if (w == "--help" || w == "-h") {
                std::cout << "Uso: lumeto " << c.usage << "\n" << c.summary << "\n";
                return 0;
            }
        }
        try {
            return c.run(rest);
        } catch (const lumeto::cli::UsageError& e) {
            // Caught ahead of the general handler, so that wrong usage exits with 2 and points to
            // the help instead of exiting with 1.
            return usageError(e.what());
        } catch (const std::exception& e) {
            // A failure may quote the service: bounded, and nothing that acts on a terminal.
            std::cerr << "lumeto: " << lumeto::text::inertText(e.what(), 1000) << std::endl;
            return 1;
        }
    }
    return usageError("comando desconhecido: " + words[0]);
}
