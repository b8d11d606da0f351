#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumeto::reporting {

// platform/file's writer (a temporary file beside `path`, flushed, renamed
// over it) with its failure as a ReportError, as the report engine throws.
// `write` runs with the C library's numbers in the "C" locale, so that a file
// is the same whatever locale the process is in.
void writeFileAtomically(const std::string& path,
                         const std::function<void(const std::string& tempPath)>& write);

void writeTextFileAtomically(const std::string& path, std::string_view content);

std::string readTextFile(const std::string& path);

} // namespace lumeto::reporting
