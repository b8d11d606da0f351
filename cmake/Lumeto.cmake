# Shared helpers for every layer's CMakeLists.

# CI builds turn warnings into errors (scripts/build passes LUMETO_WERROR).
option(LUMETO_WARNINGS_AS_ERRORS "Fail the build on a warning in our own code" OFF)

# Warnings for our own code; third-party headers come in as SYSTEM.
function(lumeto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LUMETO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12's -Wrestrict and -Wmaybe-uninitialized misfire on inlined
  # std::string, std::optional and std::regex code at -O1 and above; every
  # report points into the standard headers, none at a real fault.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
endfunction()

# A static library of one layer with its alias, e.g. lumeto_library(format platform::format ...).
function(lumeto_library name alias)
  add_library(${name} STATIC ${ARGN})
  add_library(${alias} ALIAS ${name})
  lumeto_warnings(${name})
  # Includes are written from the repository root: "platform/format/FormatSettings.h".
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A GoogleTest program registered with CTest; its main (tests/TestMain.cpp)
# pins the Brazilian locale and the off-screen platform.
function(lumeto_gtest name)
  add_executable(${name} ${ARGN})
  lumeto_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock lumeto_testmain)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMETO_LOCALE=pt_BR")
endfunction()

# Fails the configure when a target reaches Qt through its link libraries (a
# Qt-free layer: the tool and the tests read it without any Qt module).
function(lumeto_links_no_qt target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6?::")
      message(FATAL_ERROR "${target} não pode usar Qt, mas chega a ${t}")
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${property})
      if(libs)
        foreach(lib ${libs})
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
          list(APPEND queue ${lib})
        endforeach()
      endif()
    endforeach()
  endwhile()
endfunction()
