# Fails when a file includes from a higher layer than its own, as the README
# states the layers: platform <- (resources, velmora) <- site <- board <-
# (detail, report) <- dashboard <- module <- tools. Layers in parentheses
# stand side by side and do not include each other. No product file includes
# from tests/ or bench/, and resources, velmora, site and board include no Qt.
# Run by ctest:
#   cmake -DROOT=<source dir> -P cmake/CheckLayers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

# The layer of a path from the root: its rank, and its name for the message.
# Folders outside the layers (tests, bench, build) get rank -1.
function(layer_of path out_rank out_name)
  set(rank -1)
  set(name "")
  # Each top folder is one layer; the ranks follow dependency order.
  set(names platform resources velmora site board detail report dashboard module tools tests bench)
  set(ranks 0 1 1 2 3 4 4 5 6 7 99 99)
  if(path MATCHES "^([^/]+)/")
    list(FIND names "${CMAKE_MATCH_1}" at)
    if(at GREATER_EQUAL 0)
      set(name ${CMAKE_MATCH_1})
      list(GET ranks ${at} rank)
    endif()
  endif()
  if(name STREQUAL bench)
    set(name tests)
  endif()
  set(${out_rank} ${rank} PARENT_SCOPE)
  set(${out_name} ${name} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/platform/*" "${ROOT}/resources/*" "${ROOT}/velmora/*" "${ROOT}/site/*"
  "${ROOT}/board/*" "${ROOT}/detail/*" "${ROOT}/report/*" "${ROOT}/dashboard/*"
  "${ROOT}/module/*" "${ROOT}/tools/*")
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|cpp|cc|c)$")

set(faults "")
set(checked 0)
foreach(file ${sources})
  layer_of("${file}" own own_name)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  math(EXPR checked "${checked} + 1")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    layer_of("${target}" other other_name)
    if(other EQUAL -1)
      continue() # a header beside the file, or a third-party one
    endif()
    if(other GREATER own OR (other EQUAL own AND NOT other_name STREQUAL own_name))
      list(APPEND faults "${file} (${own_name}) inclui ${target} (${other_name})")
    endif()
  endforeach()
  # The layers below the widgets know no Qt at all.
  if(own_name MATCHES "^(resources|velmora|site|board)$")
    file(STRINGS "${ROOT}/${file}" qt REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
    foreach(line ${qt})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" target "${line}")
      list(APPEND faults "${file} (${own_name}) inclui ${target} (Qt)")
    endforeach()
  endif()
endforeach()

if(faults)
  list(LENGTH faults n)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Camadas: ${n} inclusão(ões) de uma camada acima da do arquivo:\n  ${text}")
endif()
message(STATUS "Camadas: ${checked} arquivos, nenhuma inclusão de uma camada acima")
