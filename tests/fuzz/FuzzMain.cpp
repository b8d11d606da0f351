// The libFuzzer entry of one target, chosen at build time.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return lumeto::fuzz::LUMETO_FUZZ_TARGET(data, size);
}
