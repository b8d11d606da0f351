// libxlsxwriter opens its workbook with the C run time's fopen, which takes
// the ANSI code page under MinGW; the module's names are UTF-8. Programs that
// link the library are linked with -Wl,--wrap=fopen, which sends every fopen
// here: a UTF-8 name opens through _wfopen, anything else as before.
#include "platform/fs/FilePaths.h"

#include <windows.h>

extern "C" std::FILE* __real_fopen(const char* name, const char* mode);

extern "C" std::FILE* __wrap_fopen(const char* name, const char* mode) {
    if (!name || !mode ||
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0) == 0)
        return __real_fopen(name, mode);
    return lumeto::fs::openFile(name, mode);
}
