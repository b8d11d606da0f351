#pragma once

#include "platform/report/ExportSettings.h"
#include "platform/report/ReportPage.h"

#include <string>

namespace lumeto::reporting {

// The page as one HTML document (well-formed, so XML tools read it too): a
// block of the paper's size in which every text is placed absolutely at its
// position in millimetres, with its font, colour, fill and alignment.
std::string htmlPage(const PreparedPage& page, const HtmlExportSettings& settings,
                     const std::string& title);

void writeHtml(const PreparedPage& page, const HtmlExportSettings& settings,
               const std::string& title, const std::string& path);

// Escapes & < > " for element text and attribute values; control characters
// are dropped (XML does not allow them).
std::string escapeMarkup(std::string_view text);
// The same, appended to out: the streamed workbook writes a million cells this way.
void appendEscapedMarkup(std::string& out, std::string_view text);

} // namespace lumeto::reporting
