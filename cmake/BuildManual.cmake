# Typesets the user manual: cmake -DGROFF=… -DSOURCE=….ms -DOUTPUT=….pdf -P BuildManual.cmake
# The headings become the PDF's bookmarks (pdfmark). A warning of the typesetter (an unknown
# character, a bad request) fails the build.
execute_process(
  COMMAND ${GROFF} -ms -mpdfmark -Tpdf -k -ww ${SOURCE}
  OUTPUT_FILE ${OUTPUT}.tmp
  ERROR_VARIABLE warnings
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "groff failed (${rc}) on ${SOURCE}:\n${warnings}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
