#pragma once

#include <string>
#include <vector>

namespace lumeto::cli {

// One subcommand of lumeto. run receives the words after the command name
// and returns the exit status; it throws UsageError for a wrong command line.
struct Command {
    const char* name;
    const char* usage;   // the synopsis after "lumeto "
    const char* summary; // one line, for --help
    int (*run)(const std::vector<std::string>& words);
};

// Every command, in the order --help lists them.
const std::vector<Command>& commands();

int runGet(const std::vector<std::string>& words);
int runPing(const std::vector<std::string>& words);
int runBoard(const std::vector<std::string>& words);
int runDetail(const std::vector<std::string>& words);
int runDrill(const std::vector<std::string>& words);
int runExport(const std::vector<std::string>& words);
int runStores(const std::vector<std::string>& words);
int runHistory(const std::vector<std::string>& words);

} // namespace lumeto::cli
