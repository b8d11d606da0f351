#pragma once

#include "platform/report/ReportPage.h"

#include <string>
#include <string_view>

namespace lumeto::reporting {

// A prepared page as text: one tab-separated line per object, numbers with
// a '.' whatever the locale, so a saved page opens on any machine.
std::string writePageText(const PreparedPage& page);
// Raises ReportError naming the line when the text is not a saved page.
PreparedPage readPageText(std::string_view text);

// The file name extension of a saved prepared page.
inline constexpr std::string_view preparedPageExtension = ".lpp";

void savePage(const PreparedPage& page, const std::string& path);
PreparedPage loadPage(const std::string& path);

} // namespace lumeto::reporting
