# Renders a manual page as HTML with mandoc:
#
#   cmake -DMANDOC=mandoc -DINPUT=wordfilter.1 -DOUTPUT=wordfilter.html \
#         -P render_manual.cmake
#
# The page's .Os names the program and its version, which the footer
# shows (without it mandoc would name the build machine's system).
execute_process(COMMAND ${MANDOC} -Thtml -Wwarning ${INPUT}
  OUTPUT_FILE ${OUTPUT}.tmp
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "mandoc could not render ${INPUT} (status ${status})")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
