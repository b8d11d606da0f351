#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

// The filter language and the ordering of the in-memory table checked against
// SQLite: the same rows in both, random expressions written in the language
// and in SQL from one tree, and the rows (or their order) compared.
namespace lumeto::memtable::peer {

// Where the random choices come from: a seeded generator in the suite, the
// input bytes under the fuzzer.
class Dice {
public:
    virtual ~Dice() = default;
    // A number in [0, n).
    virtual unsigned below(unsigned n) = 0;
};

class SeededDice : public Dice {
public:
    explicit SeededDice(std::uint64_t seed) : rng_(seed) {}
    unsigned below(unsigned n) override { return static_cast<unsigned>(rng_() % n); }

private:
    std::mt19937_64 rng_;
};

// Each byte picks once; past the end every pick is 0.
class ByteDice : public Dice {
public:
    ByteDice(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned below(unsigned n) override {
        if (at_ >= size_)
            return 0;
        return data_[at_++] % n;
    }
    bool spent() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One case: the language's text, the peer's SQL, and what each kept.
struct Outcome {
    std::string expression; // the filter, as the language reads it
    std::string ordering;   // the table's ordering; empty for none
    std::string sql;
    std::string difference; // empty when both agree
};

// A table of every field type with nulls, held by the in-memory table and
// by an in-memory SQLite database row for row.
class FilterPeer {
public:
    explicit FilterPeer(std::uint64_t tableSeed = 1);
    ~FilterPeer();
    FilterPeer(const FilterPeer&) = delete;
    FilterPeer& operator=(const FilterPeer&) = delete;

    // A random filter; the rows each side keeps, compared as sets.
    Outcome filter(Dice& dice);
    // A random ordering of numbers and dates over a random filter; the
    // rows compared in order.
    Outcome ordering(Dice& dice);

    int rows() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumeto::memtable::peer
