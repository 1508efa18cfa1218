# Run by cpack once it has installed the files into its staging folder and
# before it archives them (CPACK_PRE_BUILD_SCRIPTS).
#
# Fixes the time that the packages carry: SOURCE_DATE_EPOCH from the
# environment if it is set, else the time of the last commit. cpack and
# package_normalize.cmake take it from the environment of this process.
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

# Every package holds the manual: on Windows it is rendered at build time
# and missing if mandoc was.
set(manual share/man/man1/wordfilter.1)
if(CPACK_SYSTEM_NAME MATCHES "^win")
  set(manual wordfilter.html)
endif()
# The archive generators stage under the package's own top folder.
file(GLOB_RECURSE staged RELATIVE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(FILTER staged INCLUDE REGEX "(^|/)${manual}$")
if(NOT staged)
  message(FATAL_ERROR "The package would lack the manual page (${manual}); "
    "the Windows build renders it with mandoc: install mandoc, configure and build again.")
endif()
