/*
 * Builds the module's site settings from an INI file and the environment, and derives the service
 * URLs and the store code from them. The readSiteConfig without arguments finds the INI path,
 * loads that file and hands both to the overload that fills the structure. Inside that overload
 * the steps build on each other: default host, base URL, its host part, then the service URL.
 * Nothing is kept between calls, so each read starts afresh.
 */
#include "site/SiteConfig.h"
#include "platform/format/Text.h"
#include "platform/fs/FilePaths.h"

#include "platform/ini/IniFile.h"
#include "platform/secret/Secret.h"

#include <cstdlib>

namespace lumeto::site {

namespace {

#ifdef _WIN32
constexpr const char* kFixedIniPath = "C:\\KRV\\Bin\\KRV.ini";
#else
constexpr const char* kFixedIniPath = "/opt/KRV/Bin/KRV.ini";
#endif

constexpr std::string_view kServicePath = "/velmora/v2/dornave";

using ::lumeto::text::lowerAscii;

// Lower-case ASCII and the UTF-8 capital C cedilla, enough to compare with "varençal".
std::string foldCedilla(std::string_view s) {
    // The ASCII pass leaves the two bytes of a capital cedilla alone, so the loop folds them: C3
    // 87 becomes C3 A7, and "VARENÇAL" ends as "varençal".
    std::string out = lowerAscii(s);
    // Comparing i + 1 with the size, not i with size - 1, keeps an empty text from wrapping the
    // unsigned bound.
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '\xC3' && out[i + 1] == '\x87')
            out[i + 1] = '\xA7';
    return out;
}

std::string setting(const ini::IniFile& ini, const Environment& env, std::string_view key,
                    const char* variable, std::string_view def) {
    // An empty variable counts as unset, so it cannot blank out a value of the INI file.
    if (auto value = env(variable); value && !value->empty())
        return *value;
    return ini.readString(kModuleSection, key, def);
}

} // namespace

Environment processEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
#ifdef _WIN32
        // The wide environment: a path in LUMETO_PASSWORD_FILE may hold any
        // character, not only those of the ANSI code page.
        if (const wchar_t* value = ::_wgetenv(fs::wide(name).c_str()))
            return fs::narrow(value);
#else
        // Copied at once, since a later change to the environment may invalidate the pointer
        // getenv returns.
        if (const char* value = std::getenv(name))
            return std::string(value);
#endif
        return std::nullopt;
    };
}

std::string iniFilePath(const Environment& env) {
    if (auto path = env("KRV_INI"); path && !path->empty())
        return *path;
    return kFixedIniPath;
}

std::string hostFromUrl(std::string_view url) {
    if (auto slashes = url.find("//"); slashes != std::string_view::npos)
        url.remove_prefix(slashes + 2);
    // Without a "/" or ":" the search gives npos and substr takes the whole rest: "//srv:8002/x"
    // and plain "srv" both give "srv".
    return std::string(url.substr(0, url.find_first_of("/:")));
}

std::string resolveStore(std::string_view storeDefault) {
    std::string store = lowerAscii(storeDefault);
    if (store == "dornave")
        return "trevane";
    if (store == "talveran")
        return "talvera";
    if (foldCedilla(store) == "varençal")
        return "varencal";
    return store;
}

std::string serviceUrl(std::string_view host) {
    return "http://" + std::string(host) + ":8002" + std::string(kServicePath);
}

std::string storedServiceUrl(std::string_view host) {
    return "http://" + std::string(host) + ":8000" + std::string(kServicePath);
}

SiteConfig readSiteConfig(const ini::IniFile& ini, const Environment& env, std::string iniPath) {
    SiteConfig c;
    c.iniPath = std::move(iniPath);
    // Resolved first because it is the fallback for URLBase; a bare host passes through
    // hostFromUrl unchanged.
    std::string defaultHost =
        setting(ini, env, "DefaultHost", "LUMETO_DEFAULT_HOST", kDefaultServiceHost);
    c.urlBase = ini.readString(kGeneralSection, "URLBase", defaultHost);
    c.serviceHost = hostFromUrl(c.urlBase);
    c.serviceUrl = serviceUrl(c.serviceHost);
    c.storeDefault = ini.readString(kGeneralSection, "StoreDefault");
    c.currentStore = resolveStore(c.storeDefault);
    // Goes into the stored URL as written, without hostFromUrl, so the setting has to be a bare
    // host name.
    c.storedHost = setting(ini, env, "StoredHost", "LUMETO_STORED_HOST", kDefaultStoredHost);
    c.storedUrl = storedServiceUrl(c.storedHost);
    c.user = setting(ini, env, "User", "LUMETO_USER", kDefaultUser);
    c.realm = setting(ini, env, "Realm", "LUMETO_REALM", kDefaultRealm);
    c.passwordFile = setting(ini, env, "PasswordFile", "LUMETO_PASSWORD_FILE", "");
    c.caFile = setting(ini, env, "CAFile", "LUMETO_CA_FILE", "");
    c.recordStore = setting(ini, env, "RecordStore", "LUMETO_RECORD_STORE", "");
    return c;
}

SiteConfig readSiteConfig() {
    Environment env = processEnvironment();
    std::string path = iniFilePath(env);
    return readSiteConfig(ini::IniFile::fromFile(path), env, path);
}

std::optional<std::string> servicePassword(const SiteConfig& config) {
    return secret::servicePassword(config.passwordFile);
}

std::string passwordSource(const SiteConfig& config) {
    return secret::passwordSource(config.passwordFile);
}

} // namespace lumeto::site
