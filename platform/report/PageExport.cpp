/*
 * Writes prepared pages as PDF or JPEG, sends them to a printer, and passes each export format to
 * its writer. The one-page PDF and print calls wrap their page in a PageList and run through the
 * same loop as many pages: fetch a page, paint it, report progress. File output happens inside a
 * writeFileAtomically() callback, so a failure or a cancel must leave it by exception, or an
 * incomplete file would count as finished.
 */
#include "platform/report/PageExport.h"

#include "platform/format/FormatSettings.h"
#include "platform/fs/FilePaths.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PdfInfo.h"
#include "platform/report/TableSheet.h"
#include "platform/report/XlsxWriter.h"
#include "platform/report/XmlSpreadsheetWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumeto::reporting {

namespace {

QPageLayout pageLayout(const PageSetup& s) {
    // QPageSize wants the portrait size; it recognises A4 and the others.
    const double shortSide = std::min(s.paperWidth, s.paperHeight);
    const double longSide = std::max(s.paperWidth, s.paperHeight);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter);
    // The size is given upright and the orientation turns it: 297 by 210 mm landscape is passed as
    // 210 by 297 with Landscape. Zero margins make the whole paper drawable.
    return QPageLayout(size,
                       s.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::string pdfDate() {
    const auto n = Clock::now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", n.year, n.month, n.day, n.hour,
                  n.minute, n.second);
    return buf;
}

} // namespace

void writePdf(const PreparedPage& page, const PdfExportSettings& settings, const std::string& title,
              const std::string& path) {
    writePdf(PageList({page}), settings, title, path);
}

void writePdf(const PageSource& pages, const PdfExportSettings& settings, const std::string& title,
              const std::string& path, const PageProgress& progress) {
    // Checked before a file is made, since page(0) is fetched below without a test.
    const int count = pages.pageCount();
    if (count <= 0)
        throw ReportError("Nada a gravar em \"" + fs::shown(path) +
                          "\": o relatório não tem páginas");
    const auto failed = [&] {
        // errno is read first, as the calls that build the message may change it; when it is 0 the
        // message gives no reason.
        const int why = errno;
        return ReportError("Não foi possível gravar o PDF \"" + fs::shown(path) + "\"" +
                           (why ? ": " + fs::reason(why) : std::string()));
    };
    writeFileAtomically(path, [&](const std::string& tmp) {
        // Straight to the file, a page at a time: held in memory, a report of
        // thousands of pages would take hundreds of megabytes.
        QFile file(QString::fromStdString(tmp));
        // Opened for reading too, because the end of the finished PDF is read back below.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw failed();
        {
            // The inner block makes sure painter and writer are gone before the file is read and
            // appended to.
            QPdfWriter writer(&file);
            // The first page is fetched early because its setup fixes the layout of the whole
            // document, which Qt needs before painting begins; the setups of later pages do not
            // change it.
            PreparedPage page = pages.page(0);
            writer.setPageLayout(pageLayout(page.setup));
            // Sets how fine the painter's grid is: an A4 page is then about 9900 dots wide.
            writer.setResolution(1200);
            writer.setTitle(QString::fromStdString(title));
            // Declared after the writer, so that on an exception the painter is destroyed first,
            // while its device still exists.
            QPainter painter;
            if (!painter.begin(&writer))
                throw ReportError("Não foi possível criar o PDF \"" + fs::shown(path) + "\"");
            for (int i = 0; i < count; ++i) {
                // Painting starts on a page that is already open, so only the later ones need
                // newPage().
                if (i > 0) {
                    page = pages.page(i);
                    if (!writer.newPage())
                        throw failed();
                }
                paintPage(page, painter, QRectF(0, 0, writer.width(), writer.height()),
                          settings.background);
                // The count is of finished pages, so the last call reports count of count, and
                // returning false even then cancels the file.
                if (progress && !progress(std::size_t(i) + 1, std::size_t(count)))
                    throw WriteCancelled();
            }
            if (!painter.end())
                throw failed();
        }
        // Qt's writer has no author or subject: an update appended to what
        // it wrote adds them.
        std::string creator = QCoreApplication::applicationName().toStdString();
        if (creator.empty())
            creator = "Lumeto_Win";
        std::vector<std::pair<std::string, std::string>> info{
            {"Title", title},
            {"Creator", creator},
            {"Producer", std::string("Qt ") + qVersion()},
            {"CreationDate", pdfDate()},
        };
        if (!settings.author.empty())
            info.emplace_back("Author", settings.author);
        if (!settings.subject.empty())
            info.emplace_back("Subject", settings.subject);
        // The trailer is in the last few hundred bytes; the cross-reference
        // table before it can be megabytes long.
        const qint64 size = file.size();
        // Reads at most 4096 bytes: a file of 10000 is read from 5904, one of 3000 from 0.
        const qint64 from = std::max<qint64>(0, size - 4096);
        if (!file.flush() || !file.seek(from))
            throw failed();
        const QByteArray tail = file.read(size - from);
        const std::string update =
            pdfInfoUpdate(std::string_view(tail.constData(), static_cast<std::size_t>(tail.size())),
                          static_cast<std::uint64_t>(size), info);
        // Reading moved the position, so it goes back to the end. A short write, a failed flush or
        // an earlier file error is caught here, before the file can replace the target.
        if (!file.seek(size) ||
            file.write(update.data(), static_cast<qint64>(update.size())) !=
                static_cast<qint64>(update.size()) ||
            !file.flush() || file.error() != QFileDevice::NoError)
            throw failed();
        file.close();
    });
}

void writeJpeg(const PreparedPage& page, const JpegExportSettings& settings,
               const std::string& path) {
    // Rendered before a temporary file is asked for. The resolution is held between 24 and 600, so
    // 1200 gives 600 and 0 gives 24.
    const QImage image = renderPageImage(page, std::clamp(settings.resolution, 24, 600));
    writeFileAtomically(path, [&](const std::string& tmp) {
        // The format is named so that it does not depend on how the temporary name ends.
        QImageWriter writer(QString::fromStdString(tmp), "jpeg");
        // Settings above the 1-100 scale mean the best quality there is.
        writer.setQuality(std::clamp(settings.jpegQuality, 1, 100));
        if (!writer.write(image))
            throw ReportError("Não foi possível gravar a imagem \"" + fs::shown(path) +
                              "\": " + writer.errorString().toStdString());
    });
}

void printPage(const PreparedPage& page, QPrinter& printer) {
    printPages(PageList({page}), printer);
}

void printPages(const PageSource& pages, QPrinter& printer, const PageProgress& progress) {
    // Set before begin(), so that coordinates start at the paper's corner and not at that of the
    // printable area.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("Não foi possível iniciar a impressão");
    const int count = pages.pageCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            printer.newPage();
        paintPage(pages.page(i), painter, printer.paperRect(QPrinter::DevicePixel), false);
        if (progress && !progress(std::size_t(i) + 1, std::size_t(count))) {
            // Drops the job before the exception leaves; pages already on paper cannot be taken
            // back.
            printer.abort();
            throw WriteCancelled();
        }
    }
    painter.end();
}

void exportPage(const PreparedPage& page, const ExportFilters& filters, ExportFormat format,
                const std::string& title, const std::string& path) {
    // The title goes only to the PDF and HTML writers; the others take none.
    switch (format) {
    case ExportFormat::Pdf:
        writePdf(page, filters.pdf, title, path);
        return;
    case ExportFormat::Xlsx:
        writeXlsx(page, filters.xlsx, path);
        return;
    case ExportFormat::Html:
        writeHtml(page, filters.html, title, path);
        return;
    case ExportFormat::Xml:
        writeXmlSpreadsheet(page, filters.xml, path);
        return;
    case ExportFormat::Jpeg:
        writeJpeg(page, filters.jpeg, path);
        return;
    }
}

} // namespace lumeto::reporting
