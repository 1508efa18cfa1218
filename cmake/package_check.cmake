# Run by cpack once it has installed the files into its staging folder and
# before it archives them (CPACK_PRE_BUILD_SCRIPTS): stops if the manual is
# missing. The Windows build renders it with mandoc and leaves it out when
# mandoc was not found.
set(manual share/man/man1/wordfilter.1)
if(CPACK_SYSTEM_NAME MATCHES "^win")
  set(manual wordfilter.html)
endif()
# The archive generators stage under the package's own top folder.
file(GLOB_RECURSE staged RELATIVE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(FILTER staged INCLUDE REGEX "(^|/)${manual}$")
if(NOT staged)
  message(FATAL_ERROR "The package would lack the manual page (${manual}). The Windows "
    "build renders it with mandoc: install mandoc (Debian: apt-get install mandoc), then "
    "configure and build again.")
endif()
