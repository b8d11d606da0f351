/*
 * Puts the file calls of two systems behind one set of functions that take UTF-8 paths. On Windows
 * names pass through wide() to the UTF-16 calls, and entryAt and replaceFile turn Win32 errors
 * into errno values with errnoOf; elsewhere the POSIX calls take the bytes as they are. reason()
 * words such an errno for a message, so a caller has to save or use errno before another call
 * changes it. makeFolders and readFile build on these wrappers and share most of their code
 * between the systems.
 */
#include "platform/fs/FilePaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#include <wchar.h>
#endif

namespace lumeto::fs {

namespace {

#ifdef _WIN32
// Several Win32 codes fold into one errno, chosen so that reason() gives a fitting sentence: a
// sharing violation becomes EBUSY, which reads as a file open in another program. A code not
// listed becomes EIO, so its number is lost.
int errnoOf(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    default:
        return EIO;
    }
}
#endif

} // namespace

std::size_t lastSeparator(const std::string& path) {
#ifdef _WIN32
    // Windows accepts both separators, even mixed in one path, so the later of the two counts.
    return path.find_last_of("/\\");
#else
    return path.find_last_of('/');
#endif
}

std::string shown(const std::string& path) {
#ifdef _WIN32
    std::string s = path;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
#else
    return path;
#endif
}

std::string reason(int error) {
    switch (error) {
    case ENOENT:
        return "a pasta ou o arquivo não existe";
    case EACCES:
    case EPERM:
        return "acesso negado";
    case EBUSY:
        return "o arquivo está aberto em outro programa";
    case ENOSPC:
        return "não há espaço livre no disco";
#ifdef EDQUOT
    case EDQUOT:
        return "a cota de disco foi excedida";
#endif
    case EROFS:
        return "o disco só permite leitura";
    case EEXIST:
        return "o arquivo já existe";
    case EISDIR:
        return "o nome é de uma pasta";
    case ENOTDIR:
        return "uma parte do caminho não é uma pasta";
    case ENAMETOOLONG:
        return "o nome é longo demais";
    case EINVAL:
        return "o nome do arquivo não é válido";
    case EMFILE:
    case ENFILE:
        return "há arquivos abertos demais";
    case EIO:
        return "erro de leitura ou gravação no disco";
    // The number is kept in the text so that an error without a sentence of its own can still be
    // looked up.
    default:
        return "erro do sistema " + std::to_string(error);
    }
}

#ifdef _WIN32

// The first call measures, the second fills. The length is passed explicitly, so no terminator is
// counted into the result; an empty string returns early because the call treats a length of 0 as
// an error.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& utf16) {
    if (utf16.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

int openFd(const std::string& path, int flags, int mode) {
    return ::_wopen(wide(path).c_str(), flags, mode);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return ::_wfopen(wide(path).c_str(), wide(mode).c_str());
}

bool removeFile(const std::string& path) {
    return ::_wunlink(wide(path).c_str()) == 0;
}

bool isFolder(const std::string& path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Entry entryAt(const std::string& path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    // Missing stands for any failed lookup, a denied one included; errno tells them apart.
    if (a == INVALID_FILE_ATTRIBUTES) {
        errno = errnoOf(GetLastError());
        return Entry::Missing;
    }
    return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? Entry::Other
                                                                         : Entry::File;
}

bool replaceFile(const std::string& from, const std::string& to) {
    // Windows' rename refuses an existing target; the move replaces it and is
    // on disk before it returns.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = errnoOf(GetLastError());
    return false;
}

#else

int openFd(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags, mode);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Entry entryAt(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links: a link to a regular file counts as File, and a dangling one as
    // Missing.
    if (::stat(path.c_str(), &st) != 0)
        return Entry::Missing;
    return S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

// rename swaps the target in one step, so a reader finds either the old file or the new one. Both
// names must be on the same file system, or it fails with EXDEV.
bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

// Works from the deepest folder up to the first one that exists, then creates on the way back. For
// "/a/b/c" with only "/a" present, it recurses to "/a", then makes "/a/b" and "/a/b/c". Folders
// made before a failure stay.
bool makeFolders(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (isFolder(path))
        return true;
    const std::size_t cut = lastSeparator(path);
    // With cut at 0 the parent is the root, and the substring would be the empty path refused
    // above. A trailing slash is harmless: "a/b/" first makes "a/b", then mkdir fails on the
    // existing name and the check below returns true.
    if (cut != std::string::npos && cut > 0 && !makeFolders(path.substr(0, cut)))
        return false;
#ifdef _WIN32
    if (::_wmkdir(wide(path).c_str()) == 0)
        return true;
#else
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
#endif
    // Another process may have made it meanwhile; else mkdir's reason stands.
    const int error = errno;
    if (isFolder(path))
        return true;
    // isFolder makes a system call of its own that can overwrite errno, hence the saved value.
    errno = error;
    return false;
}

// Builds the name without creating the folder. An empty result passed to makeFolders fails there
// with ENOENT.
std::string userCacheFolder() {
#ifdef _WIN32
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    return local && *local ? narrow(local) + "\\Lumeto_Win" : std::string();
#else
    // A relative XDG_CACHE_HOME is ignored, as the XDG specification asks; it would otherwise
    // depend on the working directory.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/lumeto";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.cache/lumeto" : std::string();
#endif
}

bool readFile(const std::string& path, std::string& bytes) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Binary mode keeps the bytes as they are on Windows, where text mode would turn CR LF into
    // LF. When the open fails, `bytes` keeps its old content.
    const std::unique_ptr<std::FILE, Closer> f(openFile(path, "rb"));
    if (!f)
        return false;
    bytes.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        bytes.append(buffer, n);
    // fread returns 0 both at the end and on an error, and only ferror tells which. After an error
    // `bytes` holds the part read so far.
    if (std::ferror(f.get())) {
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace lumeto::fs
