#pragma once

#include "platform/report/ExportSettings.h"
#include "platform/report/ReportPage.h"

#include <string>

namespace lumeto::reporting {

// The page as an Excel 2003 XML spreadsheet: one sheet on the page's grid,
// a style per distinct look (font, fill, alignment), figures as numbers.
std::string xmlSpreadsheet(const PreparedPage& page, const XmlExportSettings& settings);

void writeXmlSpreadsheet(const PreparedPage& page, const XmlExportSettings& settings,
                         const std::string& path);

} // namespace lumeto::reporting
