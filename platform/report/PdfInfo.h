#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeto::reporting {

// Gives a finished PDF a new document information dictionary (Author,
// Subject, ...) by an incremental update: the original bytes stay as they
// are and a new Info object, cross-reference section and trailer are
// appended. Raises ReportError when the file has no readable trailer.
std::string withPdfInfo(std::string pdf,
                        const std::vector<std::pair<std::string, std::string>>& entries);

// The same update for a PDF still on disk: `tail` is the file's last bytes
// (its trailer among them) and `size` the whole file's; returns what to
// append to it.
std::string pdfInfoUpdate(std::string_view tail, std::uint64_t size,
                          const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace lumeto::reporting
