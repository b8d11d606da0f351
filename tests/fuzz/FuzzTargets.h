#pragma once

#include <cstddef>
#include <cstdint>

// Each target takes one input of any bytes and must return without crashing,
// hanging or leaking; a broken invariant aborts. libFuzzer drives them in the
// fuzz build, and the normal suite replays their corpora.
namespace lumeto::fuzz {

// A Content-Type line, then reply bytes: charset decoding, parsing, the
// envelope, the result set walk and typed reads, the controller mapping.
int replyReading(const std::uint8_t* data, std::size_t size);
// A reply body served on loopback, through a balance view's Reload.
int viewReload(const std::uint8_t* data, std::size_t size);
// A kind's route segment on the first line, then a reply read into that kind's table.
int detailLoading(const std::uint8_t* data, std::size_t size);
// A filter expression, then an ordering, on a small table; then the same
// bytes as typed into the filter box of each mode.
int filterLanguage(const std::uint8_t* data, std::size_t size);
// Random choices, one a byte, writing a filter (or an ordering) both for the
// table and for SQLite over the same rows; the rows kept must be the same.
int filterPeer(const std::uint8_t* data, std::size_t size);
// INI text through the site configuration: host, URL and store.
int siteConfig(const std::uint8_t* data, std::size_t size);

// Aborts with the message when an invariant does not hold.
[[noreturn]] void broken(const char* what);
inline void require(bool holds, const char* what) {
    if (!holds)
        broken(what);
}

} // namespace lumeto::fuzz
