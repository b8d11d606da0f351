#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lumeto::memtable::detail {

// The distinct texts of one column, each stored once in one arena and named
// by a code; cells hold codes, so equality, like and sorting work on the few
// distinct values instead of every cell.
class TextDictionary {
public:
    std::uint32_t intern(std::string_view text);
    std::optional<std::uint32_t> find(std::string_view text) const;
    std::string_view at(std::uint32_t code) const {
        return {arena_.data() + offsets_[code], offsets_[code + 1] - offsets_[code]};
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(offsets_.size() - 1); }
    // Changes whenever codes stop meaning what they meant (clear).
    std::uint64_t generation() const { return generation_; }
    void clear();

    // rank[code]: the place of the text among all codes in collation order.
    const std::vector<std::uint32_t>& ranks() const;

private:
    void grow();

    std::vector<char> arena_;
    std::vector<std::size_t> offsets_{0};
    std::vector<std::uint32_t> slots_; // open addressing: code + 1, 0 for empty
    std::vector<std::uint32_t> hashes_;
    std::uint64_t generation_ = 0;
    mutable std::vector<std::uint32_t> ranks_;
    mutable std::uint32_t rankedSize_ = 0;
    mutable std::uint64_t rankedGeneration_ = ~0ull;
};

} // namespace lumeto::memtable::detail
