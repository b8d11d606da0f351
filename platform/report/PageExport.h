#pragma once

#include "platform/report/ExportSettings.h"
#include "platform/report/ReportPage.h"

#include <cstddef>
#include <functional>
#include <string>

class QPrinter;

namespace lumeto::reporting {

// A one-page PDF of the page's paper, with the filter's author and subject
// in the document information.
void writePdf(const PreparedPage& page, const PdfExportSettings& settings, const std::string& title,
              const std::string& path);

// Told the pages done so far of all; returning false stops the work, which
// then throws WriteCancelled (a PDF leaves no file behind).
using PageProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A PDF of several pages of one paper, in their order. Each page is made,
// drawn and written on before the next is made: the file goes to disk as it
// grows, so a report of any length takes the memory of one page.
void writePdf(const PageSource& pages, const PdfExportSettings& settings, const std::string& title,
              const std::string& path, const PageProgress& progress = {});

// A JPEG picture of the page at the filter's resolution.
void writeJpeg(const PreparedPage& page, const JpegExportSettings& settings,
               const std::string& path);

// Prints the page on the printer's paper, scaled to fit it.
void printPage(const PreparedPage& page, QPrinter& printer);
// Pages go to the printer one at a time, as writePdf writes them.
void printPages(const PageSource& pages, QPrinter& printer, const PageProgress& progress = {});

// Writes the page with one export filter. Every export replaces `path` only
// when it is complete, and raises ReportError with a Portuguese message.
void exportPage(const PreparedPage& page, const ExportFilters& filters, ExportFormat format,
                const std::string& title, const std::string& path);

} // namespace lumeto::reporting
