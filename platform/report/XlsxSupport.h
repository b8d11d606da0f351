#pragma once

#include "platform/fs/FilePaths.h"
#include "platform/report/ReportPage.h"

#include <xlsxwriter.h>

#include <memory>
#include <string>

// What both workbook writers need of libxlsxwriter; private to the report engine.
namespace lumeto::reporting::xlsx {

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb)
            workbook_close(wb);
    }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

inline lxw_color_t rgb(const Color& c) {
    return (static_cast<lxw_color_t>(c.r) << 16) | (static_cast<lxw_color_t>(c.g) << 8) | c.b;
}

// The library's own texts are English: the user reads why in Portuguese.
inline std::string xlsxReason(lxw_error err) {
    switch (err) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return "não foi possível criar o arquivo (a pasta não existe ou o acesso foi negado)";
    case LXW_ERROR_CREATING_TMPFILE:
        return "não foi possível criar um arquivo temporário";
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "memória insuficiente";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return "erro ao gravar o arquivo compactado (disco cheio ou arquivo em uso)";
    default:
        return "erro da biblioteca de planilhas " + std::to_string(static_cast<int>(err));
    }
}

inline void check(lxw_error err, const std::string& path) {
    if (err != LXW_NO_ERROR)
        throw ReportError("Não foi possível gravar a planilha \"" + fs::shown(path) +
                          "\": " + xlsxReason(err));
}

// Closes the workbook, which writes the file; the pointer lets go of it first.
inline void closeWorkbook(WorkbookPtr wb, const std::string& path) {
    check(workbook_close(wb.release()), path);
}

} // namespace lumeto::reporting::xlsx
