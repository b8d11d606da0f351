#pragma once

#include "board/BoardSnapshot.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/ExportSettings.h"
#include "platform/report/ReportPage.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

class QWidget;

namespace lumeto::reporting {
class ReportPreview;
}

namespace lumeto::report {

// One copy of the board into the report: the label's text and colour go to the memo.
struct CopyEntry {
    const char* memo;
    const char* label;
};

struct CopyBlock {
    const char* name;
    std::span<const CopyEntry> entries;
};

// The copy list, block by block in print order.
std::span<const CopyBlock> copyList();

// "Janeiro" to "Dezembro" for 1 to 12; empty otherwise.
std::string monthName(int month);

// "Balancete - ARVELA - 15-03-2019" or "Balancete Comparativo - ARVELA - 15-03-2019".
std::string exportFileName(const ReportHeader& header);

// The report the dashboard form owns: the template frxReport1 and its five
// export filters, which keep the file name of the last print.
class TrialBalanceReport {
public:
    TrialBalanceReport();

    reporting::ReportTemplate& frxReport1() { return report_; }
    const reporting::ReportTemplate& frxReport1() const { return report_; }
    reporting::PdfExportSettings& frxPDFExport1() { return filters_.pdf; }
    reporting::XlsxExportSettings& frxXLSXExport1() { return filters_.xlsx; }
    reporting::HtmlExportSettings& frxHTMLExport1() { return filters_.html; }
    reporting::XmlExportSettings& frxXMLExport1() { return filters_.xml; }
    reporting::JpegExportSettings& frxJPEGExport1() { return filters_.jpeg; }
    const reporting::ExportFilters& filters() const { return filters_; }

    // Writes the header texts, the file names and the board into the
    // template; raises ReportError for a label missing from the snapshot.
    void fill(const BoardSnapshot& board, const ReportHeader& header);
    const reporting::PreparedPage& prepare() { return report_.prepare(); }

    // Fills, prepares and opens the preview (owned by `parent`, deleted on
    // close); the print of the board's "Imprimir" button.
    reporting::ReportPreview* print(const BoardSnapshot& board, const ReportHeader& header,
                                    QWidget* parent);

    // Writes the prepared page with one filter.
    void exportTo(reporting::ExportFormat format, const std::string& path) const;
    // The filter's default file name with its extension.
    std::string defaultFileName(reporting::ExportFormat format) const {
        return filters_.defaultFileName(format);
    }

private:
    reporting::ReportTemplate report_;
    reporting::ExportFilters filters_;
};

// Fills and prepares the report without a preview and writes one export to
// `path`, or to the filter's default file name in the current folder when
// `path` is empty. Returns the path written.
std::string exportReport(const BoardSnapshot& board, const ReportHeader& header,
                         reporting::ExportFormat format, const std::string& path = {});

} // namespace lumeto::report
