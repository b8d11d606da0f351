# Cross toolchain of the 32-bit Windows build: MinGW-w64 i686 with posix threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-ar)
set(CMAKE_RANLIB i686-w64-mingw32-ranlib)

# The libraries scripts/windows-deps cross-built: LUMETO_WINDEPS_DIR, else the
# cache under the source tree's build folder.
if(NOT LUMETO_WINDEPS_PREFIX)
  if(DEFINED ENV{LUMETO_WINDEPS_DIR} AND NOT "$ENV{LUMETO_WINDEPS_DIR}" STREQUAL "")
    set(LUMETO_WINDEPS_PREFIX "$ENV{LUMETO_WINDEPS_DIR}/prefix")
  else()
    get_filename_component(LUMETO_WINDEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix" ABSOLUTE)
  endif()
endif()
set(LUMETO_WINDEPS_PREFIX "${LUMETO_WINDEPS_PREFIX}" CACHE PATH "cross-built Windows libraries")

# Libraries and headers come from the MinGW sysroot and the cache; packages may
# also be the build machine's (Qt's host tools: moc, rcc, uic).
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${LUMETO_WINDEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
