# Runs a command and writes its standard output to a file, whole or not at
# all: into OUTPUT.tmp first, then, once the command has succeeded, renamed
# to OUTPUT. A failed or interrupted run leaves no OUTPUT behind, so the
# build runs the command again next time instead of taking a cut file.
#
#   cmake -DOUTPUT=changelog.gz -P write_output.cmake -- gzip -9n -c changelog
#   cmake -DOUTPUT=wordfilter.html -P write_output.cmake -- mandoc -Thtml wordfilter.1
#
# The command is everything after "--".
set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
  if(seen_separator)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
if(NOT OUTPUT OR NOT command)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=FILE -P write_output.cmake -- COMMAND [ARG...]")
endif()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${command}
  OUTPUT_FILE "${OUTPUT}.tmp"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  list(JOIN command " " shown)
  message(FATAL_ERROR "${shown}: failed (${status}); ${OUTPUT} not written")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
