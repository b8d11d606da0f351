# The 32-bit Windows build: Qt, curl, libxlsxwriter, simdjson, SQLite and googletest
# from the cache scripts/windows-deps fills (LUMETO_WINDEPS_PREFIX, set by the
# toolchain file). The layers link the same target names as on Linux; here
# they stand for the Windows forms.
set(CMAKE_PREFIX_PATH "${LUMETO_WINDEPS_PREFIX}" ${CMAKE_PREFIX_PATH})
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
find_package(GTest REQUIRED CONFIG)
find_package(simdjson REQUIRED CONFIG)
find_package(CURL REQUIRED CONFIG)
find_package(ZLIB REQUIRED)

# The host calls with a stack aligned to 4 bytes only: every function of the
# module realigns its own frame before using SSE spills.
add_compile_options(-mstackrealign)
# Windows headers: no min/max macros, Unicode entry points, Windows 7 API.
add_compile_definitions(NOMINMAX UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601
  CURL_STATICLIB)

add_library(PkgConfig::CURL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::CURL INTERFACE CURL::libcurl)

# MD5 comes from Windows' CNG.
add_library(PkgConfig::CRYPTO INTERFACE IMPORTED)
target_link_libraries(PkgConfig::CRYPTO INTERFACE bcrypt)

add_library(PkgConfig::XLSXWRITER INTERFACE IMPORTED)
target_include_directories(PkgConfig::XLSXWRITER INTERFACE "${LUMETO_WINDEPS_PREFIX}/include")
# Under MinGW the library opens its workbook with the ANSI fopen; the wrap
# (platform/fs) opens the module's UTF-8 names through _wfopen instead.
target_link_libraries(PkgConfig::XLSXWRITER INTERFACE
  "${LUMETO_WINDEPS_PREFIX}/lib/libxlsxwriter.a" ZLIB::ZLIB lumeto_fswrap)
target_link_options(PkgConfig::XLSXWRITER INTERFACE "-Wl,--wrap=fopen" "-Wl,--undefined=__wrap_fopen")

# The record store's SQLite, one static library.
add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SQLITE3 INTERFACE "${LUMETO_WINDEPS_PREFIX}/include")
target_link_libraries(PkgConfig::SQLITE3 INTERFACE "${LUMETO_WINDEPS_PREFIX}/lib/libsqlite3.a")

# INI files are read by platform/ini's own reader on Windows.
add_library(PkgConfig::INIH INTERFACE IMPORTED)

# cpp-httplib as upstream's single header (Debian's is split from a library);
# only the test servers use it.
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE "${LUMETO_WINDEPS_PREFIX}/include")
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32)

# Test programs run under Wine, through one wrapper that sets its prefix up.
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/windows/wine-run")

# MinGW's localtime_r and gmtime_r.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
