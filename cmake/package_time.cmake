# Included by package_config.cmake for each generator before cpack
# installs anything: fixes the time that the packages carry.
#
# That time is SOURCE_DATE_EPOCH from the environment if it is set, else
# the time of the last commit. It is set in the environment of cpack, where
# cpack, the strip it runs on the executables (a Windows executable holds a
# time stamp) and package_normalize.cmake all take it from.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_WORDFILTER_GIT)
  execute_process(
    COMMAND ${CPACK_WORDFILTER_GIT} -C ${CPACK_WORDFILTER_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status
    ERROR_QUIET)
  if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(WARNING "Neither SOURCE_DATE_EPOCH nor the time of a git commit is known: "
    "the packages carry the time of packaging and are not reproducible.")
endif()
