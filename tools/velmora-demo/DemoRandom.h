#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace lumeto::demo {

// Stateless pseudo-random values: every figure and row field is a hash of the
// seed and its coordinates, so any row of any reply can be produced alone and
// the same request always gets the same answer.
constexpr std::uint64_t mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr std::uint64_t nameKey(std::string_view name) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

constexpr std::uint64_t hashOf(std::uint64_t seed, std::initializer_list<std::uint64_t> parts) {
    std::uint64_t h = mix64(seed);
    for (std::uint64_t p : parts)
        h = mix64(h ^ p);
    return h;
}

// A value in [0, 1).
constexpr double unitOf(std::uint64_t h) {
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// A value in [lo, hi].
constexpr std::int64_t rangeOf(std::uint64_t h, std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(h % static_cast<std::uint64_t>(hi - lo + 1));
}

} // namespace lumeto::demo
