#pragma once

#include <cstdint>

namespace lumeto::bench {

// The process's resident memory as Linux reports it, with its peak reset
// between runs so that one run's peak can be read on its own.
class PeakMemory {
public:
    // Starts a new peak at the memory resident now.
    static void reset();
    static std::int64_t residentBytes();
    // The peak since the last reset (or since the start).
    static std::int64_t peakBytes();
};

} // namespace lumeto::bench
