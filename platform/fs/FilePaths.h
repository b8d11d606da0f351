// How the module names and opens files, the one place that differs on
// Windows: paths are UTF-8 everywhere in the module, and on Windows they go
// through the wide (UTF-16) calls, so any name a user can type works, not
// only those of the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace lumeto::fs {

// The position of the last path separator, or npos.
std::size_t lastSeparator(const std::string& path);

// A path as the user's system writes it in a message: backslashes on Windows.
std::string shown(const std::string& path);

// Why a file call failed (an errno value), in Portuguese.
std::string reason(int error);

// open(2) with a UTF-8 name; -1 with errno set on failure.
int openFd(const std::string& path, int flags, int mode = 0);

// fopen with a UTF-8 name; null with errno set on failure.
std::FILE* openFile(const std::string& path, const char* mode);

// Removes a file; false with errno set otherwise.
bool removeFile(const std::string& path);

// Whether a folder of that name exists.
bool isFolder(const std::string& path);

// Whether a regular file of that name exists; errno tells why not.
enum class Entry { Missing, File, Other };
Entry entryAt(const std::string& path);

// Renames from over to, replacing it; false with errno set otherwise.
bool replaceFile(const std::string& from, const std::string& to);

// Creates the folder and any missing parent, readable by the owner only on
// POSIX systems; true when it exists as a folder afterwards, errno set otherwise.
bool makeFolders(const std::string& path);

// The user's own cache folder for the module: $XDG_CACHE_HOME/lumeto, else
// ~/.cache/lumeto; %LOCALAPPDATA%\Lumeto_Win on Windows. Empty when the
// environment names none.
std::string userCacheFolder();

// The whole file; false with errno set when it cannot be opened or read.
bool readFile(const std::string& path, std::string& bytes);

#ifdef _WIN32
// UTF-8 to UTF-16 and back, for the wide Windows calls.
std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
#endif

} // namespace lumeto::fs
