#pragma once

#include "tests/support/TempDir.h"
#include "tests/tools/lumeto/LumetoRun.h"
#include "tools/velmora-demo/DemoServer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace lumeto::testing {

// A site whose KRV.ini names `host` and the store (arvela unless told), in a
// folder of its own that is also the child's working folder. With serve,
// velmora-demo answers on host:8002 until the site goes, its balances
// without the missing records (compressed when asked, with compress);
// without, nothing listens there.
class DemoSite {
public:
    static constexpr const char* kPassword = "0123456789abcdef0123456789abcdef";

    DemoSite(const std::string& host, bool serve, const std::string& storeDefault = "arvela",
             std::vector<demo::MissingRecord> missing = {},
             std::vector<demo::MissingMember> missingMembers = {}, bool compress = false) {
        const auto& dir = temp_.path();
        std::ofstream(dir / "KRV.ini")
            << "[General]\nURLBase=http://" << host << "/\nStoreDefault=" << storeDefault << "\n";
        env_.vars = {{"KRV_INI", (dir / "KRV.ini").string()}, {"VELMORA_PASSWORD", kPassword}};
        env_.workDir = dir;
        if (serve) {
            demo::ServerOptions options;
            options.host = host;
            options.port = 8002;
            options.credentials = {"admin", kPassword, "Velmora"};
            options.missing = std::move(missing);
            options.missingMembers = std::move(missingMembers);
            options.compress = compress;
            server_ = std::make_unique<demo::DemoServer>(options, &log_);
            server_->start();
        }
    }
    ~DemoSite() {
        if (server_)
            server_->stop();
    }
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    const std::filesystem::path& dir() const { return temp_.path(); }
    LumetoRun run(std::vector<std::string> words) const {
        return runLumeto(std::move(words), env_);
    }
    // As run, with more variables set for the child.
    LumetoRun run(std::vector<std::string> words,
                  const std::map<std::string, std::string>& vars) const {
        LumetoEnv env = env_;
        for (const auto& [name, value] : vars)
            env.vars[name] = value;
        return runLumeto(std::move(words), env);
    }
    // One line per request the service answered; read once it is stopped.
    std::string log() {
        if (server_)
            server_->stop();
        return log_.str();
    }

private:
    TempDir temp_{"site"};
    LumetoEnv env_;
    std::ostringstream log_;
    std::unique_ptr<demo::DemoServer> server_;
};

} // namespace lumeto::testing
