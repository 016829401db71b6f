# Installs the build into a scratch prefix and lets the freedesktop tools read what landed there:
# desktop-file-validate the menu entry, update-mime-database the file types.
# cmake -DBUILD_DIR=… -DPREFIX=… -DDESKTOP_FILE=… -P install_check.cmake

file(REMOVE_RECURSE "${PREFIX}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}${err}")
  endif()
  # desktop-file-validate exits 0 on hints; anything it prints is a finding.
  if(NOT "${out}${err}" STREQUAL "" AND "${ARGV0}" MATCHES "desktop-file-validate")
    message(FATAL_ERROR "${ARGN}:\n${out}${err}")
  endif()
endfunction()

find_program(VALIDATE desktop-file-validate REQUIRED)
find_program(UPDATE_MIME update-mime-database REQUIRED)

run(${VALIDATE} "${DESKTOP_FILE}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")

foreach(f bin/kestrane share/applications/kestrane.desktop share/mime/packages/kestrane.xml
          share/icons/hicolor/64x64/apps/kestrane.png share/doc/Kestrane/Kestrane_en.pdf)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
run(${VALIDATE} "${PREFIX}/share/applications/kestrane.desktop")

# The database built from our package alone must map each extension to its type.
run(${UPDATE_MIME} "${PREFIX}/share/mime")
file(READ "${PREFIX}/share/mime/globs2" globs)
foreach(pair "application/x-kestrane-data:\\*\\.gm\n" "application/x-kestrane-project:\\*\\.gmp\n"
             "application/x-kestrane-compressed-project:\\*\\.zgmp\n")
  if(NOT globs MATCHES "${pair}")
    message(FATAL_ERROR "globs2 lacks ${pair}:\n${globs}")
  endif()
endforeach()

# Every type the menu entry names is defined.
file(STRINGS "${PREFIX}/share/applications/kestrane.desktop" mimeline REGEX "^MimeType=")
string(REGEX MATCHALL "application/[a-z.+-]+" types "${mimeline}")
list(LENGTH types count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the desktop file should name three types: ${mimeline}")
endif()
file(READ "${PREFIX}/share/mime/types" known)
foreach(t IN LISTS types)
  if(NOT known MATCHES "${t}")
    message(FATAL_ERROR "the desktop file names ${t}, which the MIME package does not define")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "installed files check out")
