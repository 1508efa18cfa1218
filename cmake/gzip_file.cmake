# Compresses a file as Debian wants it, without a name or a time in the
# header, so that the same file always gives the same bytes:
#
#   cmake -DGZIP=gzip -DINPUT=changelog -DOUTPUT=changelog.gz -P gzip_file.cmake
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${GZIP} -9n -c ${INPUT}
  OUTPUT_FILE ${OUTPUT}.tmp
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "gzip could not compress ${INPUT} (status ${status})")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
