# Gathers Lumeto_Win.dll with every DLL it needs into STAGE and zips it into ZIP:
#   cmake -DDLL=... -DPREFIX=... -DGCCLIB=... -DSTRIP=... -DREADME=... -DQM=... -DSTAGE=... -DZIP=...
#     [-DMAKENSIS=... -DNSI=... -DSETUP=... -DVERSION=...] -P
# The zip's single folder holds what goes beside the host's executable; with
# makensis, SETUP is the installer of the same files.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/platforms" "${STAGE}/imageformats" "${STAGE}/styles"
  "${STAGE}/translations")
file(COPY "${DLL}" DESTINATION "${STAGE}")
foreach(qt Core Gui Widgets PrintSupport)
  file(COPY "${PREFIX}/bin/Qt6${qt}.dll" DESTINATION "${STAGE}")
endforeach()
file(COPY "${PREFIX}/plugins/platforms/qwindows.dll" DESTINATION "${STAGE}/platforms")
file(COPY "${PREFIX}/plugins/imageformats/qjpeg.dll" DESTINATION "${STAGE}/imageformats")
file(COPY "${PREFIX}/plugins/styles/qwindowsvistastyle.dll" DESTINATION "${STAGE}/styles")
# The MinGW run time the module and Qt share, and zlib for curl and the workbooks.
foreach(dll "${GCCLIB}/libstdc++-6.dll" "${GCCLIB}/libgcc_s_dw2-1.dll"
    /usr/i686-w64-mingw32/lib/libwinpthread-1.dll /usr/i686-w64-mingw32/lib/zlib1.dll)
  file(COPY "${dll}" DESTINATION "${STAGE}")
endforeach()
# Debug sections out: a third of the size.
if(STRIP)
  file(GLOB_RECURSE dlls "${STAGE}/*.dll")
  execute_process(COMMAND ${STRIP} --strip-unneeded ${dlls})
endif()
# Arial Narrow comes with Office, not with Windows: the metric-compatible
# twins of the design fonts (fonts-liberation, fonts-crosextra-carlito) and
# their licences go along, so captions measure as designed where one is missing.
file(MAKE_DIRECTORY "${STAGE}/fonts")
set(fonts "")
foreach(pattern liberation/LiberationSans-*.ttf liberation/LiberationSansNarrow-*.ttf
    crosextra/Carlito-*.ttf)
  file(GLOB found /usr/share/fonts/truetype/${pattern})
  if(NOT found)
    message(FATAL_ERROR "faltam as fontes /usr/share/fonts/truetype/${pattern} (scripts/windows-deps as instala)")
  endif()
  list(APPEND fonts ${found})
endforeach()
file(COPY ${fonts} DESTINATION "${STAGE}/fonts")
foreach(pkg fonts-liberation fonts-crosextra-carlito)
  if(EXISTS "/usr/share/doc/${pkg}/copyright")
    configure_file("/usr/share/doc/${pkg}/copyright" "${STAGE}/fonts/${pkg}-copyright.txt" COPYONLY)
  endif()
endforeach()
if(EXISTS "${QM}")
  file(COPY "${QM}" DESTINATION "${STAGE}/translations")
endif()
# The text for the site, with Windows line ends.
file(READ "${README}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${STAGE}/LEIA-ME.txt" "${text}")

get_filename_component(parent "${STAGE}" DIRECTORY)
get_filename_component(folder "${STAGE}" NAME)
get_filename_component(zipdir "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zipdir}")
file(REMOVE "${ZIP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip "${folder}"
  WORKING_DIRECTORY "${parent}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "não foi possível gravar ${ZIP}")
endif()

if(NOT MAKENSIS)
  return()
endif()
# The installer's two lists: every file of the folder to install, and the
# same files and folders to remove (folders only once empty).
file(GLOB_RECURSE files RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
set(install "")
set(remove "")
set(folders "")
set(size 0)
foreach(f ${files})
  get_filename_component(dir "${f}" DIRECTORY)
  string(REPLACE "/" "\\" wdir "${dir}")
  string(REPLACE "/" "\\" wf "${f}")
  string(APPEND install "SetOutPath \"$INSTDIR\\${wdir}\"\nFile \"${STAGE}/${f}\"\n")
  string(APPEND remove "Delete \"$INSTDIR\\${wf}\"\n")
  if(dir)
    list(APPEND folders "${wdir}")
  endif()
  file(SIZE "${STAGE}/${f}" bytes)
  math(EXPR size "${size} + ${bytes} / 1024 + 1")
endforeach()
string(APPEND install "SetOutPath \"$INSTDIR\"\n")
list(REMOVE_DUPLICATES folders)
foreach(d ${folders})
  string(APPEND remove "RMDir \"$INSTDIR\\${d}\"\n")
endforeach()
file(WRITE "${parent}/install-files.nsh" "${install}")
file(WRITE "${parent}/uninstall-files.nsh" "${remove}")
file(REMOVE "${SETUP}")
execute_process(COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DVERSION=${VERSION}"
    "-DOUTFILE=${SETUP}" "-DFILES=${parent}/install-files.nsh"
    "-DUNFILES=${parent}/uninstall-files.nsh" "-DSIZEKB=${size}" "${NSI}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "makensis não gravou ${SETUP}")
endif()
