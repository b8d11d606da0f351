// The steps of writing a file beside its target and renaming it over it that
// differ on Windows: the path separators and a rename over an existing file.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#else
#include <cstdio>
#endif

namespace lumeto::fs {

// The position of the last path separator, or npos.
inline std::size_t lastSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("/\\");
#else
    return path.find_last_of('/');
#endif
}

// Renames from over to, replacing it; false with errno set otherwise. Paths
// are in the C run time's code page, as for every other file call.
inline bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // Windows' rename refuses an existing target; the move replaces it and is
    // on disk before it returns.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD e = GetLastError();
    errno = e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION ? EACCES
            : e == ERROR_PATH_NOT_FOUND || e == ERROR_FILE_NOT_FOUND ? ENOENT
            : e == ERROR_DISK_FULL                                   ? ENOSPC
                                                                     : EIO;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

} // namespace lumeto::fs
