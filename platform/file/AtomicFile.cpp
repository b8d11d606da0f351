#include "platform/file/AtomicFile.h"
#include "platform/file/Temporaries.h"
#include "platform/fs/FilePaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace lumeto::file {

namespace {

#ifdef _WIN32
// Bytes as they are (no CR added), and not inherited by child processes.
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_NOINHERIT;
// FlushFileBuffers needs a handle open for writing.
constexpr int kSyncFlags = O_RDWR | O_BINARY | O_NOINHERIT;
#else
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr int kSyncFlags = O_RDONLY | O_CLOEXEC;
#endif

std::string failure(const std::string& path, const std::string& why) {
    return "Não foi possível gravar o arquivo \"" + fs::shown(path) + "\": " + why;
}

[[noreturn]] void fail(const std::string& path, int error) {
    throw WriteError(failure(path, fs::reason(error)));
}

// Removes the temporary file unless the rename has taken it over.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!path.empty())
            fs::removeFile(path);
    }
    std::string path;
    // Let go of only after the removal above, so a signal never finds it unrecorded.
    std::unique_ptr<HeldTemporary> held;
};

// A new file beside the target, created with mode 0666 so that the kernel
// applies the process's umask: nobody has to change the umask to read it.
int createBeside(const std::string& dir, const std::string& base, std::string& made) {
    static thread_local std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = temporaryName(dir, base, random());
        const int fd = fs::openFd(made, kNewFileFlags, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The rename itself reaches the disk with the folder's entry. On Windows the
// move is written through (replaceFile), and a folder cannot be opened so.
void syncFolder([[maybe_unused]] const std::string& dir) {
#ifndef _WIN32
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#endif
}

// The data of a file, however it was written, on the disk.
bool syncFile(const std::string& path) {
    const int fd = fs::openFd(path, kSyncFlags);
    if (fd < 0)
        return false;
#ifdef _WIN32
    const bool synced = ::_commit(fd) == 0; // FlushFileBuffers
#else
    const bool synced = ::fsync(fd) == 0;
#endif
    const int why = errno;
    ::close(fd);
    errno = why;
    return synced;
}

void replace(const std::string& path,
             const std::function<void(int fd, const std::string& tempPath)>& fill) {
    if (path.empty())
        throw WriteError("Informe o nome do arquivo a gravar");
    const auto slash = fs::lastSeparator(path);
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        throw WriteError(failure(path, "o caminho não nomeia um arquivo"));

    // What an interrupted run left beside this file goes now.
    removeStaleTemporaries(folder, base);
    TempFile temp;
    const int fd = createBeside(folder, base, temp.path);
    if (fd < 0) {
        const int why = errno;
        temp.path.clear(); // nothing was created
        fail(path, why);
    }
    // A signal to the tool removes it, as the destructor does on any other way out.
    temp.held = std::make_unique<HeldTemporary>(temp.path);
    try {
        fill(fd, temp.path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail(path, errno);
    // Reopened by its name: a writer given the path may have replaced the file.
    if (!syncFile(temp.path))
        fail(path, errno);

    if (fs::isFolder(path))
        throw WriteError(failure(path, "já existe uma pasta com esse nome"));
    if (!fs::replaceFile(temp.path, path))
        fail(path, errno);
    temp.path.clear();
    syncFolder(folder);
}

} // namespace

void writeAtomically(const std::string& path,
                     const std::function<void(const std::string& tempPath)>& write) {
    replace(path, [&](int, const std::string& tempPath) { write(tempPath); });
}

void writeAtomically(const std::string& path, std::string_view content) {
    replace(path, [&](int fd, const std::string&) {
        if (!writeAll(fd, content))
            fail(path, errno == 0 ? EIO : errno);
    });
}

} // namespace lumeto::file
