// What a plain program would do to write a loaded table out, for the export
// benchmarks: the same cells, none of our layers.
#pragma once

#include <string>

namespace lumeto::memtable {
class MemTable;
}

namespace lumeto::bench {

// libxlsxwriter in its constant-memory mode, each cell written straight from
// the table (numbers as numbers, texts inline), no formats and no progress.
void peerXlsx(const memtable::MemTable& table, const std::string& path);

// One buffer filled with to_chars and the texts as they are, written with fwrite.
void peerCsv(const memtable::MemTable& table, const std::string& path);

} // namespace lumeto::bench
