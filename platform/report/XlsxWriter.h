#pragma once

#include "platform/report/ExportSettings.h"
#include "platform/report/ReportPage.h"

#include <string>

namespace lumeto::reporting {

// One sheet laid out on the page's grid, set up to print on the page's paper.
// Figures become number cells shown with "#,##0.00". Raises ReportError; the
// file at `path` is replaced only when the workbook is complete.
void writeXlsx(const PreparedPage& page, const XlsxExportSettings& settings,
               const std::string& path);

} // namespace lumeto::reporting
