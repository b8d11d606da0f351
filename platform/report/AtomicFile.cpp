#include "platform/report/AtomicFile.h"

#include "platform/report/ReportPage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lumeto::reporting {

namespace {

std::string failure(const std::string& path, const std::string& why) {
    return "Não foi possível gravar o arquivo \"" + path + "\": " + why;
}

// Removes the temporary file unless the rename has taken it over.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void release() { path_.clear(); }

private:
    std::string path_;
};

} // namespace

void writeFileAtomically(const std::string& path,
                         const std::function<void(const std::string& tempPath)>& write) {
    if (path.empty())
        throw ReportError("Informe o nome do arquivo a gravar");
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        throw ReportError(failure(path, "o caminho não nomeia um arquivo"));

    std::string pattern = dir + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw ReportError(failure(path, std::strerror(errno)));
    ::close(fd);
    TempFile temp(pattern);

    write(temp.path());

    // mkstemp makes the file private; the export gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.path().c_str(), 0666 & ~mask);

    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw ReportError(failure(path, "já existe uma pasta com esse nome"));
    if (std::rename(temp.path().c_str(), path.c_str()) != 0)
        throw ReportError(failure(path, std::strerror(errno)));
    temp.release();
}

void writeTextFileAtomically(const std::string& path, std::string_view content) {
    writeFileAtomically(path, [&](const std::string& tmp) {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out)
            throw ReportError(failure(path, "erro de escrita"));
    });
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ReportError("Não foi possível abrir o arquivo \"" + path +
                          "\": " + std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace lumeto::reporting
