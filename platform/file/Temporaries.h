// The temporary files the atomic writer makes beside its targets: a name
// that says whose they are, a sweep that removes the ones an interrupted
// run left behind, and a record of the live ones that a signal removes.
#pragma once

#include <cstdint>
#include <string>

namespace lumeto::file {

// ".<base>.<pid>-<random>.lumeto-tmp" in folder (which ends with a separator
// or is empty): hidden, and recognisably ours and its process's.
std::string temporaryName(const std::string& folder, const std::string& base, std::uint64_t random);

// Removes, from folder, the temporaries of ours (for any target) that no
// writer holds any more: those of a process that is gone, untouched for ten minutes, and any
// untouched for a day (a process of another machine on a shared folder).
// Also the nameless temporaries of earlier versions (".<base>.<12 hex>")
// for this base, untouched for an hour. Anything else stays; failures are
// ignored, as the sweep only tidies.
void removeStaleTemporaries(const std::string& folder, const std::string& base);

// A live temporary, recorded while it exists so that a signal handler (or
// the process's exit) can remove it: the old file stays and nothing else.
class HeldTemporary {
public:
    explicit HeldTemporary(const std::string& path);
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

private:
    int slot_ = -1;
};

// For a program of its own (the command-line tool): SIGINT, SIGTERM and
// SIGHUP remove the held temporaries, then end the process as the signal
// would have. A module inside a host leaves the host's signals alone.
void removeTemporariesOnSignals();

} // namespace lumeto::file
