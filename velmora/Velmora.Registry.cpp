/*
 * Keeps the registered classes in one map, guarded by a mutex.
 */
#include "velmora/Velmora.Registry.h"

#include <map>
#include <mutex>

namespace velmora {

namespace {
struct Table {
    std::mutex mutex;
    std::map<std::string, ClassRegistry::Entry, std::less<>> entries;
};
Table& table() {
    // Created on first use, so registrations running during static initialisation find it ready.
    static Table t;
    return t;
}
} // namespace

void ClassRegistry::add(const std::string& qualifiedName, Entry entry) {
    std::lock_guard lock(table().mutex);
    // A repeated name replaces the earlier entry.
    table().entries[qualifiedName] = std::move(entry);
}

const ClassRegistry::Entry* ClassRegistry::find(std::string_view qualifiedName) {
    std::lock_guard lock(table().mutex);
    auto it = table().entries.find(qualifiedName);
    return it == table().entries.end() ? nullptr : &it->second;
}

} // namespace velmora
