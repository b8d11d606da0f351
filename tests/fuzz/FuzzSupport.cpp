/*
 * Ends the process on a broken invariant, after printing which one.
 */
#include "tests/fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace lumeto::fuzz {

void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace lumeto::fuzz
