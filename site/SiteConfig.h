#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto::ini {
class IniFile;
}

namespace lumeto::site {

// The site configuration, read from the host's INI file.
//
// File: the path in KRV_INI, else /opt/KRV/Bin/KRV.ini (C:\KRV\Bin\KRV.ini on
// Windows). A missing file or key gives the defaults below.
//
// Section "General" (the host's own):
//   URLBase       a URL of the data service; only its host is used
//                 (default: the default service host)
//   StoreDefault  the store preselected at opening, by code or alias (default: none)
//
// Section "Lumeto_Win" (the module's own), each overridden by an environment
// variable when that is set and not empty:
//   DefaultHost   LUMETO_DEFAULT_HOST    service host when URLBase is absent ("127.0.0.1")
//   StoredHost    LUMETO_STORED_HOST     host of the connection's stored address
//                                        (port 8000); kept as a setting, never
//                                        tested: getConfig sets the real address ("127.0.0.1")
//   User          LUMETO_USER            service user ("admin")
//   Realm         LUMETO_REALM           Digest realm ("Velmora")
//   PasswordFile  LUMETO_PASSWORD_FILE   owner-only file holding the service password;
//                                        VELMORA_PASSWORD, when set, comes first (default: none)
//   CAFile        LUMETO_CA_FILE         extra CA certificates for HTTPS (default: none)
//   RecordStore   LUMETO_RECORD_STORE    folder of the local record store; "0" or
//                                        "off" turns it off (default: the user's
//                                        cache folder)
//
// Key names ignore letter case. The password itself is never part of this
// structure: servicePassword() reads it when the connection needs it.
struct SiteConfig {
    std::string iniPath;      // the file that was read (it may not exist)
    std::string urlBase;      // "URLBase", or the default service host
    std::string serviceHost;  // host part of urlBase
    std::string serviceUrl;   // "http://" + serviceHost + ":8002/velmora/v2/dornave"
    std::string storeDefault; // "StoreDefault" as written
    std::string currentStore; // storeDefault lower-cased, aliases resolved
    std::string storedHost;
    std::string storedUrl; // "http://" + storedHost + ":8000/velmora/v2/dornave"
    std::string user;
    std::string realm;
    std::string passwordFile;
    std::string caFile;
    std::string recordStore;
};

inline constexpr std::string_view kGeneralSection = "General";
inline constexpr std::string_view kModuleSection = "Lumeto_Win";
inline constexpr std::string_view kDefaultServiceHost = "127.0.0.1";
inline constexpr std::string_view kDefaultStoredHost = "127.0.0.1";
inline constexpr std::string_view kDefaultUser = "admin";
inline constexpr std::string_view kDefaultRealm = "Velmora";

// Environment lookup: the value of a variable, nullopt when unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment processEnvironment();

// KRV_INI when set and not empty, else the platform's fixed path.
std::string iniFilePath(const Environment& env);

// The text after the first "//" (all of it without one), up to the first "/"
// or ":" that follows.
std::string hostFromUrl(std::string_view url);

// StoreDefault lower-cased (ASCII) with the aliases resolved: "dornave" ->
// "trevane", "talveran" -> "talvera", "varençal" in any letter case ->
// "varencal". Other texts pass unchanged, store codes or not.
std::string resolveStore(std::string_view storeDefault);

std::string serviceUrl(std::string_view host);
std::string storedServiceUrl(std::string_view host);

SiteConfig readSiteConfig(const ini::IniFile& ini, const Environment& env,
                          std::string iniPath = {});

// Reads iniFilePath() with the process environment.
SiteConfig readSiteConfig();

// VELMORA_PASSWORD, else the first line of config.passwordFile, else nullopt.
// Throws lumeto::secret::SecretError when the file is unreadable or open to others.
std::optional<std::string> servicePassword(const SiteConfig& config);
// Where servicePassword takes it from, as a refused login's message names it.
std::string passwordSource(const SiteConfig& config);

} // namespace lumeto::site
