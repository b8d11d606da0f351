/*
 * Gives each distinct text a code, numbered from 0 in order of arrival, and finds it again through
 * a hash table with linear probing. The bytes lie end to end in arena_, while hashes_ keeps each
 * code's hash for quick comparison and for rebuilding slots_. Collation ranks are worked out when
 * asked for and kept until the set of texts changes.
 */
#include "platform/memtable/TextDictionary.h"

#include "platform/memtable/Collation.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace lumeto::memtable::detail {

namespace {

std::uint32_t hashText(std::string_view text) {
    const std::size_t h = std::hash<std::string_view>{}(text);
    // A 32-bit size_t has no upper half to fold in.
    return static_cast<std::uint32_t>(h ^ (std::uint64_t(h) >> 32));
}

} // namespace

std::optional<std::uint32_t> TextDictionary::find(std::string_view text) const {
    // With no slots the mask below would wrap round to a huge index.
    if (slots_.empty())
        return std::nullopt;
    const std::uint32_t h = hashText(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0)
            return std::nullopt;
        if (hashes_[slot - 1] == h && at(slot - 1) == text)
            return slot - 1;
    }
}

std::uint32_t TextDictionary::intern(std::string_view text) {
    // Keeps at least half the slots empty, so that probes end: with 64 slots, a call that finds 32
    // texts stored doubles them to 128.
    if ((size() + 1) * 2 > slots_.size())
        grow();
    const std::uint32_t h = hashText(text);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0)
            break;
        if (hashes_[slot - 1] == h && at(slot - 1) == text)
            return slot - 1;
    }
    const std::uint32_t code = size();
    arena_.insert(arena_.end(), text.begin(), text.end());
    offsets_.push_back(arena_.size());
    hashes_.push_back(h);
    slots_[i] = code + 1;
    return code;
}

void TextDictionary::grow() {
    // The count stays a power of two, which the masks rely on.
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t code = 0; code < size(); ++code) {
        std::size_t i = hashes_[code] & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = code + 1;
    }
    slots_.swap(slots);
}

void TextDictionary::clear() {
    arena_.clear();
    offsets_.assign(1, 0);
    slots_.clear();
    hashes_.clear();
    ranks_.clear();
    // The new generation makes ranks() rebuild even if the same number of texts is stored again.
    ++generation_;
}

const std::vector<std::uint32_t>& TextDictionary::ranks() const {
    if (rankedGeneration_ == generation_ && rankedSize_ == size())
        return ranks_;
    std::vector<std::string> keys(size());
    for (std::uint32_t code = 0; code < size(); ++code)
        keys[code] = collationKey(at(code));
    std::vector<std::uint32_t> order(size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Texts with equal collation keys are ordered by their bytes, so distinct texts never
        // share a rank.
        const int primary = keys[a].compare(keys[b]);
        return primary != 0 ? primary < 0 : at(a) < at(b);
    });
    ranks_.resize(size());
    // Turns the sorted list of codes round: order {2, 0, 1} gives ranks {1, 2, 0}.
    for (std::uint32_t r = 0; r < order.size(); ++r)
        ranks_[order[r]] = r;
    rankedSize_ = size();
    rankedGeneration_ = generation_;
    return ranks_;
}

} // namespace lumeto::memtable::detail
