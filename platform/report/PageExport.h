#pragma once

#include "platform/report/ExportSettings.h"
#include "platform/report/ReportPage.h"

#include <span>
#include <string>

class QPrinter;

namespace lumeto::reporting {

// A one-page PDF of the page's paper, with the filter's author and subject
// in the document information.
void writePdf(const PreparedPage& page, const PdfExportSettings& settings, const std::string& title,
              const std::string& path);

// A PDF of several pages of one paper, in their order.
void writePdf(std::span<const PreparedPage> pages, const PdfExportSettings& settings,
              const std::string& title, const std::string& path);

// A JPEG picture of the page at the filter's resolution.
void writeJpeg(const PreparedPage& page, const JpegExportSettings& settings,
               const std::string& path);

// Prints the page on the printer's paper, scaled to fit it.
void printPage(const PreparedPage& page, QPrinter& printer);
void printPages(std::span<const PreparedPage> pages, QPrinter& printer);

// Writes the page with one export filter. Every export replaces `path` only
// when it is complete, and raises ReportError with a Portuguese message.
void exportPage(const PreparedPage& page, const ExportFilters& filters, ExportFormat format,
                const std::string& title, const std::string& path);

} // namespace lumeto::reporting
