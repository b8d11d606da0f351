# The module's dynamic symbol table holds its six entry points and nothing
# else of its own, and its version record is in place.
# Run with -DLIBRARY=<path to Lumeto_Win.so> -DNM=<nm> -DREADELF=<readelf>.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected CallProc Category CategoryIcon Description NewPosition SelectIcon)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()

execute_process(COMMAND ${READELF} -p .lumeto_version ${LIBRARY}
  OUTPUT_VARIABLE record RESULT_VARIABLE rc)
foreach(entry "FileVersion=${FILE_VERSION}" "ProductVersion=${PRODUCT_VERSION}"
              "ProductName=Lumeto_Win")
  string(FIND "${record}" "${entry}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "version record lacks ${entry}:\n${record}")
  endif()
endforeach()
get_filename_component(file "${LIBRARY}" NAME)
if(NOT file STREQUAL "Lumeto_Win.so")
  message(FATAL_ERROR "the module is named ${file}")
endif()
