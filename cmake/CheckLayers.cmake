# Fails when a file includes from a higher layer than its own, as the README
# states the layers: platform <- (resources, velmora) <- site <- (detail,
# report) <- dashboard <- Lumeto_Win <- tools. Layers in parentheses stand
# side by side and do not include each other. No product file includes from
# tests/ or bench/. Run by ctest:
#   cmake -DROOT=<source dir> -P cmake/CheckLayers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

# The layer of a path from the root: its rank, and its name for the message.
# Folders outside the layers (tests, bench, build) get rank -1.
function(layer_of path out_rank out_name)
  set(rank -1)
  set(name "")
  if(path MATCHES "^platform/")
    set(rank 0)
    set(name platform)
  elseif(path MATCHES "^resources/")
    set(rank 1)
    set(name resources)
  elseif(path MATCHES "^velmora/")
    set(rank 1)
    set(name velmora)
  elseif(path MATCHES "^module/site/")
    set(rank 2)
    set(name site)
  elseif(path MATCHES "^detail/")
    set(rank 3)
    set(name detail)
  elseif(path MATCHES "^report/")
    set(rank 3)
    set(name report)
  elseif(path MATCHES "^dashboard/")
    set(rank 4)
    set(name dashboard)
  elseif(path MATCHES "^module/")
    set(rank 5)
    set(name Lumeto_Win)
  elseif(path MATCHES "^tools/")
    set(rank 6)
    set(name tools)
  elseif(path MATCHES "^(tests|bench)/")
    set(rank 99)
    set(name tests)
  endif()
  set(${out_rank} ${rank} PARENT_SCOPE)
  set(${out_name} ${name} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/platform/*" "${ROOT}/resources/*" "${ROOT}/velmora/*" "${ROOT}/module/*"
  "${ROOT}/detail/*" "${ROOT}/report/*" "${ROOT}/dashboard/*" "${ROOT}/tools/*")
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
endforeach()

if(faults)
  list(LENGTH faults n)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Camadas: ${n} inclusão(ões) de uma camada acima da do arquivo:\n  ${text}")
endif()
message(STATUS "Camadas: ${checked} arquivos, nenhuma inclusão de uma camada acima")
