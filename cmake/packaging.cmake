# What `cmake --install` puts where, and the packages `cpack` makes from
# it: a .tar.gz and a .deb on Linux, a .zip for Windows.
#
# The files fall into three install components:
#
# - docs: README.md, README.ko.md and the example job, in every package;
# - program: the program as built and its manual page, which a plain
#   `cmake --install` installs too; the .tar.gz and the .zip hold them.
#   On Windows the manual is an HTML page rendered by mandoc at build
#   time, since a Windows user has no man command;
# - debian: what the .deb holds in their place, as Debian's policy asks:
#   the program linked dynamically (its dependencies computed by
#   dpkg-shlibdeps), the manual page and the changelog compressed with
#   gzip -9n, and the copyright file. Only cpack installs it, for the .deb
#   (cmake/package_config.cmake picks the components of each package).
#
# The manual page takes the program's version from project() in
# CMakeLists.txt: doc/wordfilter.1 names it @PROJECT_VERSION@.

set(wordfilter_manual ${PROJECT_BINARY_DIR}/wordfilter.1)
configure_file(doc/wordfilter.1 ${wordfilter_manual} @ONLY)

if(WIN32)
  # A zip unpacked into one folder: the program, the READMEs and the
  # manual side by side, the example job beneath.
  set(wordfilter_bin_dir .)
  set(wordfilter_doc_dir .)
else()
  include(GNUInstallDirs)
  set(wordfilter_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(wordfilter_doc_dir ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${wordfilter_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()
install(TARGETS wordfilter RUNTIME DESTINATION ${wordfilter_bin_dir} COMPONENT program)
install(FILES README.md README.ko.md DESTINATION ${wordfilter_doc_dir} COMPONENT docs)
install(FILES examples/Input.txt DESTINATION ${wordfilter_doc_dir}/examples COMPONENT docs)

if(WIN32)
  find_program(WORDFILTER_MANDOC mandoc)
  if(WORDFILTER_MANDOC)
    set(wordfilter_manual_html ${PROJECT_BINARY_DIR}/wordfilter.html)
    add_custom_command(OUTPUT ${wordfilter_manual_html}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${WORDFILTER_MANDOC}
              -DINPUT=${wordfilter_manual} -DOUTPUT=${wordfilter_manual_html}
              -P ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake
      DEPENDS ${wordfilter_manual} cmake/render_manual.cmake
      COMMENT "Rendering the manual page as HTML"
      VERBATIM)
    add_custom_target(wordfilter_manual_html ALL DEPENDS ${wordfilter_manual_html})
    install(FILES ${wordfilter_manual_html} DESTINATION ${wordfilter_doc_dir} COMPONENT program)
  else()
    message(WARNING "mandoc was not found: the Windows package will lack the manual page. "
      "Install mandoc (Debian: apt-get install mandoc) and configure again.")
  endif()
endif()

# The .deb's files. The changelog's latest entry must be this version.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  file(STRINGS changelog wordfilter_changelog_top LIMIT_COUNT 1)
  if(NOT wordfilter_changelog_top MATCHES "^wordfilter \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "changelog: the latest entry is not for version ${PROJECT_VERSION} "
      "(\"${wordfilter_changelog_top}\")")
  endif()
  find_program(WORDFILTER_GZIP gzip REQUIRED)
  set(wordfilter_deb_dir ${PROJECT_BINARY_DIR}/deb)
  set(wordfilter_deb_files)
  foreach(pair IN ITEMS "${wordfilter_manual}|wordfilter.1.gz"
                        "${PROJECT_SOURCE_DIR}/changelog|changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 input)
    list(GET pair 1 output)
    add_custom_command(OUTPUT ${wordfilter_deb_dir}/${output}
      COMMAND ${CMAKE_COMMAND} -DGZIP=${WORDFILTER_GZIP} -DINPUT=${input}
              -DOUTPUT=${wordfilter_deb_dir}/${output} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      DEPENDS ${input} cmake/gzip_file.cmake
      COMMENT "Compressing ${output} for the .deb"
      VERBATIM)
    list(APPEND wordfilter_deb_files ${wordfilter_deb_dir}/${output})
  endforeach()
  add_custom_target(wordfilter_deb_files ALL DEPENDS ${wordfilter_deb_files})

  set(wordfilter_deb_program wordfilter)
  if(TARGET wordfilter_dynamic)
    set(wordfilter_deb_program wordfilter_dynamic)
  endif()
  install(TARGETS ${wordfilter_deb_program} RUNTIME DESTINATION ${wordfilter_bin_dir}
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${wordfilter_deb_dir}/wordfilter.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${wordfilter_deb_dir}/changelog.gz copyright DESTINATION ${wordfilter_doc_dir}
    COMPONENT debian EXCLUDE_FROM_ALL)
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
# dpkg-shlibdeps names the libraries that the program links to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The same sources give the same packages: package_time.cmake fixes their
# time, package_stage.cmake the modes of folders, package_normalize.cmake
# the order, owners and modes in the archives.
find_package(Git QUIET)
set(CPACK_WORDFILTER_GIT "${GIT_EXECUTABLE}")
set(CPACK_WORDFILTER_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_WORDFILTER_BINARY_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_normalize.cmake)

include(CPack)
