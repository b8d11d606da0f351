#pragma once

#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::testing {

struct LumetoRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The site a child lumeto reads: the variables set here replace the
// caller's, and no other LUMETO_*, KRV_INI or VELMORA_* setting leaks in.
struct LumetoEnv {
    std::map<std::string, std::string> vars;
    std::filesystem::path workDir; // empty: the caller's
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs LUMETO_BIN with the words and waits for it, under the Brazilian settings.
inline LumetoRun runLumeto(std::vector<std::string> words, const LumetoEnv& site) {
    std::vector<std::string> env = environmentWithout({"LUMETO_", "KRV_INI=", "VELMORA_"});
    std::erase_if(
        env, [&](const std::string& v) { return site.vars.contains(v.substr(0, v.find('='))); });
    env.emplace_back("LUMETO_LOCALE=pt_BR");
    // No run reads or fills the user's record store unless a test names one.
    if (!site.vars.contains("LUMETO_RECORD_STORE"))
        env.emplace_back("LUMETO_RECORD_STORE=0");
    for (const auto& [name, value] : site.vars)
        env.push_back(name + "=" + value);
    ChildProcess child(LUMETO_BIN, std::move(words), std::move(env), site.workDir);
    LumetoRun r;
    r.status = child.started() ? child.wait() : -1;
    r.out = child.out();
    r.err = child.err();
    return r;
}

} // namespace lumeto::testing
