/*
 * Checks how the site settings are put together from an ini file and the environment. Some tests
 * hand readSiteConfig an ini text and a look-up function in place of the process environment; one
 * sets real variables and writes a real file to cover the call without arguments. The cases fix
 * which source wins, the two service addresses built from a host, and the way a store name in the
 * ini file becomes a store code.
 */
#include "site/SiteConfig.h"
#include "platform/ini/IniFile.h"
#include "site/Stores.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace lumeto::site;
using lumeto::ini::IniFile;

namespace {

// Reports each variable as unset, which keeps the settings of the machine out of the result.
Environment noEnvironment() {
    return [](const char*) -> std::optional<std::string> { return std::nullopt; };
}

Environment environment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        // Unset and empty are kept apart: a name not in the map gives nullopt, one mapped to an
        // empty string gives that string, which the empty LUMETO_CA_FILE and KRV_INI cases rely
        // on.
        if (it == vars.end())
            return std::nullopt;
        return it->second;
    };
}

using ::lumeto::testing::ScopedEnv;

} // namespace

// The scheme, port and path of URLBase are dropped and the host goes into a fixed address with
// port 8002, so servidor:9000 ends up as servidor on 8002. StoreDefault is matched without regard
// to case and may be a code, a caption or another known name: DORNAVE selects trevane, index 2. A
// name that matches nothing is kept in lower case and has index -1.
TEST(SiteConfig, GeneralSectionCases) {
    struct Case {
        const char* why;
        const char* ini; // nullptr: no file
        const char* url;
        const char* store;
        int index; // preselected store, -1 for none
    };
    const Case cases[] = {
        {"HTTPS URL with port and path keeps only the host",
         "[General]\nURLBase=https://dados.example.com:9443/outra/api\nStoreDefault=arvela\n",
         "http://dados.example.com:8002/velmora/v2/dornave", "arvela", 0},
        {"bare host", "[General]\nURLBase=10.0.0.7\n", "http://10.0.0.7:8002/velmora/v2/dornave",
         "", -1},
        {"URL without path", "[General]\nURLBase=http://servidor\n",
         "http://servidor:8002/velmora/v2/dornave", "", -1},
        {"host with port only", "[General]\nURLBase=servidor:9000\n",
         "http://servidor:8002/velmora/v2/dornave", "", -1},
        {"no file: default host, no store", nullptr, "http://127.0.0.1:8002/velmora/v2/dornave", "",
         -1},
        {"empty host part gives a URL without host", "[General]\nURLBase=http:///x\n",
         "http://:8002/velmora/v2/dornave", "", -1},
        {"firm name in capitals", "[General]\nStoreDefault=DORNAVE\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "trevane", 2},
        {"talveran with a capital", "[General]\nStoreDefault=Talveran\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "talvera", 5},
        {"caption in capitals with the cedilla", "[General]\nStoreDefault=VARENÇAL\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "varencal", 3},
        {"caption with the cedilla", "[general]\nstoredefault=Varençal\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "varencal", 3},
        {"code with a hyphen", "[General]\nStoreDefault=PV-Corina\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "pv-corina", 8},
        {"unknown store kept lower-cased", "[General]\nStoreDefault=Loja Nova\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "loja nova", -1},
        {"the code itself", "[General]\nStoreDefault=Varencal\n",
         "http://127.0.0.1:8002/velmora/v2/dornave", "varencal", 3},
    };
    for (const auto& c : cases) {
        IniFile ini = c.ini ? IniFile::fromText(c.ini) : IniFile{};
        SiteConfig cfg = readSiteConfig(ini, noEnvironment());
        EXPECT_EQ(cfg.serviceUrl, c.url) << c.why;
        EXPECT_EQ(cfg.currentStore, c.store) << c.why;
        EXPECT_EQ(storeIndex(cfg.currentStore), c.index) << c.why;
    }
}

// Three readings build on each other: nothing set, ini values, then the same ini values overridden
// by variables. The stored address has port 8000 and its own host setting, apart from the service
// address on 8002.
TEST(SiteConfig, ModuleSettingsDefaultsIniAndEnvironment) {
    SiteConfig defaults = readSiteConfig(IniFile{}, noEnvironment());
    EXPECT_EQ(defaults.storedUrl, "http://127.0.0.1:8000/velmora/v2/dornave");
    EXPECT_EQ(defaults.user, "admin");
    EXPECT_EQ(defaults.realm, "Velmora");
    EXPECT_EQ(defaults.passwordFile, "");
    EXPECT_EQ(defaults.caFile, "");

    IniFile ini = IniFile::fromText("[Lumeto_Win]\n"
                                    "DefaultHost=10.1.1.1\n"
                                    "StoredHost=10.2.2.2\n"
                                    "User=gerente\n"
                                    "Realm=Loja\n"
                                    "PasswordFile=/etc/lumeto/senha\n"
                                    "CAFile=/etc/lumeto/ca.pem\n");
    SiteConfig fromIni = readSiteConfig(ini, noEnvironment());
    EXPECT_EQ(fromIni.serviceUrl, "http://10.1.1.1:8002/velmora/v2/dornave")
        << "the default host stands in for an absent URLBase";
    EXPECT_EQ(fromIni.storedUrl, "http://10.2.2.2:8000/velmora/v2/dornave");
    EXPECT_EQ(fromIni.user, "gerente");
    EXPECT_EQ(fromIni.realm, "Loja");
    EXPECT_EQ(fromIni.passwordFile, "/etc/lumeto/senha");
    EXPECT_EQ(fromIni.caFile, "/etc/lumeto/ca.pem");

    // A non-empty variable beats the ini value. LUMETO_CA_FILE is set but empty, so the path from
    // the ini file stays.
    SiteConfig overridden = readSiteConfig(ini, environment({{"LUMETO_DEFAULT_HOST", "127.0.0.9"},
                                                             {"LUMETO_STORED_HOST", "127.0.0.8"},
                                                             {"LUMETO_USER", "auditor"},
                                                             {"LUMETO_REALM", "Teste"},
                                                             {"LUMETO_PASSWORD_FILE", "/tmp/s"},
                                                             {"LUMETO_CA_FILE", ""}}));
    EXPECT_EQ(overridden.serviceUrl, "http://127.0.0.9:8002/velmora/v2/dornave");
    EXPECT_EQ(overridden.storedUrl, "http://127.0.0.8:8000/velmora/v2/dornave");
    EXPECT_EQ(overridden.user, "auditor");
    EXPECT_EQ(overridden.realm, "Teste");
    EXPECT_EQ(overridden.passwordFile, "/tmp/s");
    EXPECT_EQ(overridden.caFile, "/etc/lumeto/ca.pem") << "an empty variable does not override";

    // URLBase wins over the default host, whatever overrides that.
    SiteConfig withUrl =
        readSiteConfig(IniFile::fromText("[General]\nURLBase=http://site.example/\n"),
                       environment({{"LUMETO_DEFAULT_HOST", "127.0.0.9"}}));
    EXPECT_EQ(withUrl.serviceHost, "site.example");
}

TEST(SiteConfig, ReadsTheFileNamedByKrvIniAndTheProcessEnvironment) {
    // The process ID in the name keeps test runs going on at the same time from sharing the file.
    auto path =
        std::filesystem::temp_directory_path() / ("krv_" + std::to_string(::getpid()) + ".ini");
    {
        // The enclosing braces close the stream, and so write out its buffer, before the file is
        // read.
        std::ofstream out(path);
        // Lines end in CRLF, and the values compared below must come back without the carriage
        // return.
        out << "[General]\r\nURLBase=http://127.0.0.5/velmora\r\nStoreDefault=Dornave\r\n"
               "[Lumeto_Win]\r\nUser=ini-user\r\n";
    }
    // Both variables have to be set before the call without arguments, which takes its file path
    // and overrides from the process environment.
    ScopedEnv ini("KRV_INI", path.string());
    ScopedEnv user("LUMETO_USER", "env-user");
    SiteConfig cfg = readSiteConfig();
    std::filesystem::remove(path);
    EXPECT_EQ(cfg.iniPath, path.string());
    EXPECT_EQ(cfg.serviceUrl, "http://127.0.0.5:8002/velmora/v2/dornave");
    EXPECT_EQ(cfg.currentStore, "trevane");
    EXPECT_EQ(cfg.user, "env-user");

    EXPECT_EQ(iniFilePath(noEnvironment()), "/opt/KRV/Bin/KRV.ini");
    // An empty KRV_INI counts as unset and leaves the default path.
    EXPECT_EQ(iniFilePath(environment({{"KRV_INI", ""}})), "/opt/KRV/Bin/KRV.ini");
}

// The host ends at the first colon or slash after the scheme and its slashes. With //a.example:1
// there is no scheme, yet the leading slashes are skipped and the port is cut off. Nothing after
// the slashes gives an empty host.
TEST(SiteConfig, HostExtraction) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.example:9443/p/q", "a.example"},
        {"http://a.example", "a.example"},
        {"a.example/path", "a.example"},
        {"a.example", "a.example"},
        {"//a.example:1", "a.example"},
        {"", ""},
        {"http://", ""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(hostFromUrl(url), host) << url;
}

TEST(SiteConfig, AWindowsCodePageFileSelectsTheStoreWithTheCedilla) {
    const std::string path = std::string(LUMETO_SITE_TESTS_DIR) + "/KRV-windows-1252.ini";
    const SiteConfig c = readSiteConfig(IniFile::fromFile(path), noEnvironment(), path);
    // The expected bytes C3 87 are the capital Ç in UTF-8, whatever encoding the file has. The
    // literal is split because a hex escape takes in every hex digit that follows, and the A of AL
    // is one.
    EXPECT_EQ(c.storeDefault, "VAREN\xC3\x87"
                              "AL");
    EXPECT_EQ(c.currentStore, "varencal");
    EXPECT_EQ(storeIndex(c.currentStore), 3);
    EXPECT_EQ(c.serviceUrl, "http://127.0.0.1:8002/velmora/v2/dornave");
}
