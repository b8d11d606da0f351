#pragma once

#include "platform/format/Utf8.h"
#include "platform/fs/FilePaths.h"
#include "platform/report/ReportPage.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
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

// libxlsxwriter prints its own "[ERROR][...packager.c...]" lines on
// standard error when a write fails (a full disk); the user reads our
// message instead. While one lives, standard error goes nowhere.
class QuietLibrary {
public:
    QuietLibrary() {
        std::fflush(stderr);
#ifdef _WIN32
        saved_ = ::_dup(2);
        const int nowhere = ::_open("NUL", _O_WRONLY);
        if (saved_ >= 0 && nowhere >= 0)
            ::_dup2(nowhere, 2);
        if (nowhere >= 0)
            ::_close(nowhere);
#else
        saved_ = ::dup(2);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0)
            ::dup2(nowhere, 2);
        if (nowhere >= 0)
            ::close(nowhere);
#endif
    }
    ~QuietLibrary() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
#ifdef _WIN32
        ::_dup2(saved_, 2);
        ::_close(saved_);
#else
        ::dup2(saved_, 2);
        ::close(saved_);
#endif
    }
    QuietLibrary(const QuietLibrary&) = delete;
    QuietLibrary& operator=(const QuietLibrary&) = delete;

private:
    int saved_ = -1;
};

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

// A cell's text as libxlsxwriter takes it: a C string would end at a NUL,
// and XML holds no control characters, so they are dropped and the rest kept.
inline const char* cellText(const std::string& text, std::string& scratch) {
    if (!text::hasControls(text))
        return text.c_str();
    scratch = text::withoutControls(text);
    return scratch.c_str();
}

// Closes the workbook, which writes the file; the pointer lets go of it first.
inline void closeWorkbook(WorkbookPtr wb, const std::string& path) {
    check(workbook_close(wb.release()), path);
}

} // namespace lumeto::reporting::xlsx
