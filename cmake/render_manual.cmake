# Renders a manual page as HTML with mandoc:
#
#   cmake -DMANDOC=mandoc -DOS="wordfilter 1.0.0" -DINPUT=wordfilter.1 \
#         -DOUTPUT=wordfilter.html -P render_manual.cmake
#
# OS names the system in the page's footer; without it mandoc would name
# the build machine's, and the page would differ from one machine to the
# next.
execute_process(COMMAND ${MANDOC} -Thtml -Wwarning -Ios=${OS} ${INPUT}
  OUTPUT_FILE ${OUTPUT}.tmp
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "mandoc could not render ${INPUT} (status ${status})")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
