/*
 * Maps an export format to its settings, its file extension and its name in text. The switches
 * have no default label; the return after each covers a value outside the enumeration, giving the
 * PDF settings or an empty extension.
 */
#include "platform/report/ExportSettings.h"

#include "platform/format/Text.h"
#include "platform/report/ReportPage.h"

namespace lumeto::reporting {

// The reference points into this object and must not outlive it.
const ExportCommon& ExportFilters::common(ExportFormat f) const {
    switch (f) {
    case ExportFormat::Pdf:
        return pdf;
    case ExportFormat::Xlsx:
        return xlsx;
    case ExportFormat::Html:
        return html;
    case ExportFormat::Xml:
        return xml;
    case ExportFormat::Jpeg:
        return jpeg;
    }
    return pdf;
}

std::string ExportFilters::defaultFileName(ExportFormat f) const {
    const auto& name = common(f).defaultFileName;
    // For PDF an empty setting gives "Sem título.pdf", and "Vendas" gives "Vendas.pdf".
    return (name.empty() ? std::string(engineDefaultFileName) : name) + fileExtension(f);
}

const char* fileExtension(ExportFormat f) {
    switch (f) {
    case ExportFormat::Pdf:
        return ".pdf";
    case ExportFormat::Xlsx:
        return ".xlsx";
    case ExportFormat::Html:
        return ".html";
    case ExportFormat::Xml:
        return ".xml";
    case ExportFormat::Jpeg:
        return ".jpg";
    }
    return "";
}

std::optional<ExportFormat> exportFormatFromName(std::string_view name) {
    struct Entry {
        std::string_view name;
        ExportFormat format;
    };
    static constexpr Entry entries[] = {{"pdf", ExportFormat::Pdf},   {"xlsx", ExportFormat::Xlsx},
                                        {"html", ExportFormat::Html}, {"xml", ExportFormat::Xml},
                                        {"jpeg", ExportFormat::Jpeg}, {"jpg", ExportFormat::Jpeg}};
    // Names are compared whole and without regard to case: "XLSX" matches, ".xlsx" does not.
    for (const auto& e : entries)
        if (::lumeto::text::equalsIgnoringCase(e.name, name))
            return e.format;
    return std::nullopt;
}

} // namespace lumeto::reporting
