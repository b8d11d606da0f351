#include "bench/PeakMemory.h"

#include <fstream>
#include <string>

namespace lumeto::bench {

namespace {

// A "Vm...: N kB" line of /proc/self/status, in bytes; 0 when unreadable.
std::int64_t statusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size())) * 1024;
    return 0;
}

} // namespace

void PeakMemory::reset() {
    // Writing 5 resets the peak resident size (Linux 4.0 and later).
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t PeakMemory::residentBytes() {
    return statusBytes("VmRSS:");
}

std::int64_t PeakMemory::peakBytes() {
    return statusBytes("VmHWM:");
}

} // namespace lumeto::bench
