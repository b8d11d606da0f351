#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeto::reporting {

// What every export filter shares. The page is always exported whole and
// an existing file is replaced without asking.
struct ExportCommon {
    // Proposed name without extension; empty means the engine's default.
    std::string defaultFileName;
    bool showProgress = true;
    bool openAfterExport = false;
};

struct PdfExportSettings : ExportCommon {
    std::string author;
    std::string subject;
    // Paints the page's white paper; off leaves the page transparent.
    bool background = false;
    // The page carries no outline (bookmarks); kept as a setting of the filter.
    bool outline = false;
    // Quality of embedded pictures (1 to 100); the page has only text and rules.
    int quality = 95;
};

struct XlsxExportSettings : ExportCommon {};

struct HtmlExportSettings : ExportCommon {
    bool fixedWidth = true;  // the page keeps its paper width
    bool background = false; // no page colour behind the texts
    bool centered = false;
};

struct XmlExportSettings : ExportCommon {
    bool background = true; // cell fills are written
    std::string creator;
};

struct JpegExportSettings : ExportCommon {
    // Above 100 means the highest quality the writer has.
    int jpegQuality = 100;
    int resolution = 96; // dots per inch
};

// The engine's name for an export whose filter proposes none.
inline constexpr const char* engineDefaultFileName = "Sem título";

enum class ExportFormat { Pdf, Xlsx, Html, Xml, Jpeg };

// The five export filters a report offers in its preview.
struct ExportFilters {
    PdfExportSettings pdf;
    XlsxExportSettings xlsx;
    HtmlExportSettings html;
    XmlExportSettings xml;
    JpegExportSettings jpeg;

    const ExportCommon& common(ExportFormat f) const;
    // The filter's default file name (or the engine's) with its extension.
    std::string defaultFileName(ExportFormat f) const;
};

// ".pdf", ".xlsx", ".html", ".xml", ".jpg"
const char* fileExtension(ExportFormat f);
// "pdf", "xlsx", "html", "xml", "jpeg" (also accepts "jpg"); nullopt otherwise.
std::optional<ExportFormat> exportFormatFromName(std::string_view name);

} // namespace lumeto::reporting
