#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumeto::reporting {

// Writes a file the safe way: `write` fills a fresh temporary file beside
// `path`, which then replaces `path` by a rename. When anything fails the
// temporary file is removed, `path` is left as it was, and ReportError says
// why in Portuguese. An existing file is overwritten without asking.
void writeFileAtomically(const std::string& path,
                         const std::function<void(const std::string& tempPath)>& write);

void writeTextFileAtomically(const std::string& path, std::string_view content);

std::string readTextFile(const std::string& path);

} // namespace lumeto::reporting
