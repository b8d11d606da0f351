/*
 * Reads arbitrary bytes as INI text into a site configuration and compares the resulting fields
 * with the raw entries and with the helpers that derive them. Host extraction and store resolution
 * then run again on the same bytes as one string. A mismatch aborts through require, and results
 * passed to void are only exercised.
 */
#include "platform/ini/IniFile.h"
#include "site/SiteConfig.h"
#include "site/Stores.h"
#include "tests/fuzz/FuzzTargets.h"

#include <string>
#include <string_view>

namespace lumeto::fuzz {

int siteConfig(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ini::IniFile ini = ini::IniFile::fromText(text);
    // No environment: the file alone decides.
    const site::Environment none = [](const char*) { return std::optional<std::string>(); };
    const site::SiteConfig config = site::readSiteConfig(ini, none, "fuzz.ini");

    require(config.urlBase == ini.readString("General", "URLBase", site::kDefaultServiceHost),
            "URLBase is read as written, or the default host");
    require(config.serviceHost == site::hostFromUrl(config.urlBase), "the host comes from URLBase");
    require(config.serviceHost.find_first_of("/:") == std::string::npos,
            "the host holds no '/' or ':'");
    require(config.serviceUrl == "http://" + config.serviceHost + ":8002/velmora/v2/dornave",
            "the service URL is plain HTTP on port 8002 with the fixed path");
    require(config.storeDefault == ini.readString("General", "StoreDefault"),
            "StoreDefault is read as written");
    require(config.currentStore == site::resolveStore(config.storeDefault),
            "the store is StoreDefault resolved");
    require(site::resolveStore(config.currentStore) == config.currentStore,
            "resolving twice changes nothing more");
    (void)site::findStore(config.currentStore);

    // Any text as a URL or a store, beyond what one INI line can carry.
    const std::string host = site::hostFromUrl(text);
    require(host.find_first_of("/:") == std::string::npos, "a host holds no '/' or ':'");
    (void)site::resolveStore(text);
    return 0;
}

} // namespace lumeto::fuzz
