#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumeto::reporting {

// Gives a finished PDF a new document information dictionary (Author,
// Subject, ...) by an incremental update: the original bytes stay as they
// are and a new Info object, cross-reference section and trailer are
// appended. Raises ReportError when the file has no readable trailer.
std::string withPdfInfo(std::string pdf,
                        const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace lumeto::reporting
