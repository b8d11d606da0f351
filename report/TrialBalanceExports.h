#pragma once

#include "platform/report/ExportSettings.h"

namespace lumeto::report {

// The five export filters of the trial balance (frxPDFExport1,
// frxXLSXExport1, frxHTMLExport1, frxXMLExport1, frxJPEGExport1) as designed.
reporting::ExportFilters trialBalanceExportFilters();

} // namespace lumeto::report
