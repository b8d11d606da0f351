/*
 * Adapts the shared file routines to the report code, turning their failures into ReportError. The
 * callback form gives the writer a temporary path to fill, the text form passes ready bytes, and
 * reading brings a whole file into memory.
 */
#include "platform/report/AtomicFile.h"

#include "platform/report/ReportPage.h"

#include "platform/file/AtomicFile.h"
#include "platform/format/ClassicNumbers.h"
#include "platform/fs/FilePaths.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lumeto::reporting {

void writeFileAtomically(const std::string& path,
                         const std::function<void(const std::string& tempPath)>& write) {
    // The writer's libraries print numbers with the C library.
    const ClassicNumbers classic;
    // The guard above lives until the function ends and so covers the whole of write.
    try {
        file::writeAtomically(path, write);
    } catch (const file::WriteError& e) {
        throw ReportError(e.what());
    }
}

void writeTextFileAtomically(const std::string& path, std::string_view content) {
    try {
        file::writeAtomically(path, content);
    } catch (const file::WriteError& e) {
        throw ReportError(e.what());
    }
}

std::string readTextFile(const std::string& path) {
    std::string bytes;
    if (!fs::readFile(path, bytes))
        throw ReportError("Não foi possível abrir o arquivo \"" + fs::shown(path) +
                          "\": " + fs::reason(errno));
    return bytes;
}

} // namespace lumeto::reporting
