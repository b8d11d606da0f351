#include "platform/report/PageExport.h"

#include "platform/format/FormatSettings.h"
#include "platform/fs/FilePaths.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PdfInfo.h"
#include "platform/report/XlsxWriter.h"
#include "platform/report/XmlSpreadsheetWriter.h"

#include <QBuffer>
#include <QCoreApplication>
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
    writePdf(std::span<const PreparedPage>(&page, 1), settings, title, path);
}

void writePdf(std::span<const PreparedPage> pages, const PdfExportSettings& settings,
              const std::string& title, const std::string& path) {
    if (pages.empty())
        throw ReportError("Nada a gravar em \"" + fs::shown(path) +
                          "\": o relatório não tem páginas");
    writeFileAtomically(path, [&](const std::string& tmp) {
        // Drawn in memory: the PDF writer does not report a failed write to
        // its file, the final fwrite below does.
        QByteArray drawn;
        {
            QBuffer buffer(&drawn);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setPageLayout(pageLayout(pages.front().setup));
            writer.setResolution(1200);
            writer.setTitle(QString::fromStdString(title));
            QPainter painter;
            if (!painter.begin(&writer))
                throw ReportError("Não foi possível criar o PDF \"" + fs::shown(path) + "\"");
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (i > 0 && !writer.newPage())
                    throw ReportError("Não foi possível gravar o PDF \"" + fs::shown(path) + "\"");
                paintPage(pages[i], painter, QRectF(0, 0, writer.width(), writer.height()),
                          settings.background);
            }
            if (!painter.end())
                throw ReportError("Não foi possível gravar o PDF \"" + fs::shown(path) + "\"");
        }
        // Qt's writer has no author or subject: add them to what it wrote.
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
        const std::string pdf = withPdfInfo(
            std::string(drawn.constData(), static_cast<std::size_t>(drawn.size())), info);
        std::FILE* f = fs::openFile(tmp, "wb");
        if (!f)
            throw ReportError("Não foi possível gravar o PDF \"" + fs::shown(path) +
                              "\": " + fs::reason(errno));
        const bool ok = std::fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
        const int why = ok ? 0 : errno;
        if (std::fclose(f) != 0 || !ok)
            throw ReportError("Não foi possível gravar o PDF \"" + fs::shown(path) +
                              "\": " + fs::reason(why ? why : errno));
    });
}

void writeJpeg(const PreparedPage& page, const JpegExportSettings& settings,
               const std::string& path) {
    const QImage image = renderPageImage(page, std::clamp(settings.resolution, 24, 600));
    writeFileAtomically(path, [&](const std::string& tmp) {
        QImageWriter writer(QString::fromStdString(tmp), "jpeg");
        // Settings above the 1-100 scale mean the best quality there is.
        writer.setQuality(std::clamp(settings.jpegQuality, 1, 100));
        if (!writer.write(image))
            throw ReportError("Não foi possível gravar a imagem \"" + fs::shown(path) +
                              "\": " + writer.errorString().toStdString());
    });
}

void printPage(const PreparedPage& page, QPrinter& printer) {
    printPages(std::span<const PreparedPage>(&page, 1), printer);
}

void printPages(std::span<const PreparedPage> pages, QPrinter& printer) {
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("Não foi possível iniciar a impressão");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        paintPage(pages[i], painter, printer.paperRect(QPrinter::DevicePixel), false);
    }
    painter.end();
}

void exportPage(const PreparedPage& page, const ExportFilters& filters, ExportFormat format,
                const std::string& title, const std::string& path) {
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
