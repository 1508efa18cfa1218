# What `cmake --install` puts where, and the packages `cpack` makes from
# it: a .tar.gz and a .deb on Linux, a .zip for Windows.
#
# Every package holds the program, its manual, README.md and the example
# job. On Windows the manual is an HTML page rendered from doc/wordfilter.1
# by mandoc at build time, since a Windows user has no man command.

if(WIN32)
  # A zip unpacked into one folder: the program, the README and the
  # manual side by side, the example job beneath.
  set(wordfilter_bin_dir .)
  set(wordfilter_doc_dir .)
else()
  include(GNUInstallDirs)
  set(wordfilter_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(wordfilter_doc_dir ${CMAKE_INSTALL_DOCDIR})
  install(FILES doc/wordfilter.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(TARGETS wordfilter RUNTIME DESTINATION ${wordfilter_bin_dir})
install(FILES README.md DESTINATION ${wordfilter_doc_dir})
install(FILES examples/Input.txt DESTINATION ${wordfilter_doc_dir}/examples)

if(WIN32)
  find_program(WORDFILTER_MANDOC mandoc)
  if(WORDFILTER_MANDOC)
    set(wordfilter_manual_html ${PROJECT_BINARY_DIR}/wordfilter.html)
    add_custom_command(OUTPUT ${wordfilter_manual_html}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${WORDFILTER_MANDOC}
              "-DOS=wordfilter ${PROJECT_VERSION}"
              -DINPUT=${PROJECT_SOURCE_DIR}/doc/wordfilter.1 -DOUTPUT=${wordfilter_manual_html}
              -P ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake
      DEPENDS doc/wordfilter.1 cmake/render_manual.cmake
      COMMENT "Rendering the manual page as HTML"
      VERBATIM)
    add_custom_target(wordfilter_manual_html ALL DEPENDS ${wordfilter_manual_html})
    install(FILES ${wordfilter_manual_html} DESTINATION ${wordfilter_doc_dir})
  else()
    message(WARNING "mandoc was not found: the Windows package will lack the manual page. "
      "Install mandoc (Debian: apt-get install mandoc) and configure again.")
  endif()
endif()

set(WORDFILTER_PACKAGE_CONTACT "wordfilter maintainers <maintainers@wordfilter.invalid>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME wordfilter)
set(CPACK_PACKAGE_VENDOR "wordfilter")
set(CPACK_PACKAGE_CONTACT "${WORDFILTER_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filter a list of words through a wildcard pattern")
set(CPACK_PACKAGE_DESCRIPTION [=[
wordfilter reads a job from Input.txt in the current folder: a wildcard
pattern (* and ?), a count and that many words. It writes the number of
words that the pattern accepts and those words, in their input order, to
Output.txt and to standard output, followed by a completion message in
Korean (CP949). Every line ends in CR LF.]=])
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked statically: the package needs nothing else.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)

# The same sources give the same packages: package_time.cmake fixes their
# time, package_stage.cmake the modes of folders, package_normalize.cmake
# the order, owners and modes in the archives.
find_package(Git QUIET)
set(CPACK_WORDFILTER_GIT "${GIT_EXECUTABLE}")
set(CPACK_WORDFILTER_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_normalize.cmake)

include(CPack)
