/*
 * Compares the table's filtering and ordering with SQLite's on generated expressions, aborting
 * with both forms when they differ.
 */
#include "platform/format/FormatSettings.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/platform/memtable/FilterPeer.h"

#include <string>

namespace lumeto::fuzz {

int filterPeer(const std::uint8_t* data, std::size_t size) {
    static const bool settings = [] {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        return true;
    }();
    (void)settings;
    static memtable::peer::FilterPeer peer;
    if (size == 0)
        return 0;
    memtable::peer::ByteDice dice(data + 1, size - 1);
    // The first byte picks the mode: 8 tests an ordering, 5 a filter. The remaining bytes feed the
    // dice, so an empty input has to return earlier.
    const auto o = data[0] % 4 == 0 ? peer.ordering(dice) : peer.filter(dice);
    if (!o.difference.empty())
        broken(("the table and SQLite disagree on \"" + o.expression + "\" ordered by \"" +
                o.ordering + "\" (" + o.sql + "): " + o.difference)
                   .c_str());
    return 0;
}

} // namespace lumeto::fuzz
