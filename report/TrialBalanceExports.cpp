#include "report/TrialBalanceExports.h"

namespace lumeto::report {

reporting::ExportFilters trialBalanceExportFilters() {
    reporting::ExportFilters f;
    f.pdf.author = "FastReport";
    f.pdf.subject = "FastReport PDF export";
    f.pdf.background = false;
    f.pdf.outline = false;
    f.pdf.quality = 95;

    f.html.fixedWidth = true;
    f.html.background = false;
    f.html.centered = false;

    f.xml.background = true;
    f.xml.creator = "FastReport";

    // Designed as 150, above the 1-100 scale: the writer uses its best.
    f.jpeg.jpegQuality = 150;
    return f;
}

} // namespace lumeto::report
