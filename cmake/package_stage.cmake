# Run by cpack once it has installed the files into its staging folder and
# before it archives them (CPACK_PRE_BUILD_SCRIPTS).
#
# Stops if a manual page is missing: the Windows build renders them with
# mandoc and leaves them out when mandoc was not found.
# (The .deb holds the pages compressed.)
set(wanted "share/man/man1/wordfilter\\.1(\\.gz)?" "share/man/ko/man1/wordfilter\\.1(\\.gz)?")
if(CPACK_SYSTEM_NAME MATCHES "^win")
  set(wanted "wordfilter\\.html" "wordfilter\\.ko\\.html")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(manual IN LISTS wanted)
  set(found ${staged})
  list(FILTER found INCLUDE REGEX "/${manual}$")
  if(NOT found)
    message(FATAL_ERROR "The package would lack the manual page ${manual}. The Windows "
      "build renders the pages with mandoc: install mandoc (Debian: apt-get install mandoc), "
      "then configure and build again.")
  endif()
endforeach()

# The install gives files fixed modes, but makes folders under the umask.
foreach(path IN LISTS staged)
  if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
