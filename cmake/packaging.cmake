# What `cmake --install` puts where, and the packages `cpack` makes from
# it: a .tar.gz and a .deb on Linux, a .zip and an installer for Windows.
#
# The files fall into three install components:
#
# - docs: README.md, README.ko.md and the example jobs, in English and in
#   Korean (CP949), in every package;
# - program: the program as built, its manual pages, the copyright file
#   and the changelog, which a plain `cmake --install` installs too; the
#   .tar.gz, the .zip and the Windows installer hold them.
#   On Windows the manual pages are HTML pages rendered by mandoc at build
#   time, since a Windows user has no man command;
# - debian: what the .deb holds in their place, as Debian's policy asks:
#   the program linked dynamically (its dependencies computed by
#   dpkg-shlibdeps), the manual pages and the changelog compressed with
#   gzip -9n, the copyright file and lintian's overrides. Only cpack
#   installs it, for the .deb (cmake/package_config.cmake picks the
#   components of each package).
#
# The manual page comes in English (doc/wordfilter.1) and in Korean
# (doc/wordfilter.ko.1, UTF-8). Both take the program's version from
# project() in CMakeLists.txt: they name it @PROJECT_VERSION@. Installed,
# each is wordfilter.1 in its language's folder (man1, ko/man1), where man
# finds the Korean one under a Korean locale or with -L ko; for Windows,
# they are wordfilter.html and wordfilter.ko.html (lang="en", lang="ko").
#
# Files that the build makes from others are written whole or not at all:
# the .deb's compressed ones by cmake/write_output.cmake, the HTML pages by
# cmake/manual_html.cmake.
set(wordfilter_write_output ${PROJECT_SOURCE_DIR}/cmake/write_output.cmake)

# wordfilter_output(OUTPUT INPUT COMMENT COMMAND...): OUTPUT is the
# standard output of COMMAND, which reads INPUT.
function(wordfilter_output output input comment)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -P ${wordfilter_write_output} -- ${ARGN}
    DEPENDS ${input} ${wordfilter_write_output}
    COMMENT "${comment}"
    VERBATIM)
endfunction()

# Each page: its source, then its language's folder ("ko/"; none for
# English) below the build folder, the .deb's files and man/, then the
# suffix of its HTML page's name.
set(wordfilter_manual_pages "doc/wordfilter.1||" "doc/wordfilter.ko.1|ko/|.ko")
set(wordfilter_manuals)
foreach(page IN LISTS wordfilter_manual_pages)
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 source)
  list(GET page 1 language)
  set(manual ${PROJECT_BINARY_DIR}/${language}wordfilter.1)
  configure_file(${source} ${manual} @ONLY)
  list(APPEND wordfilter_manuals ${manual})
endforeach()

if(WIN32)
  # A zip unpacked into one folder: the program, the READMEs and the
  # manual side by side, the example job beneath.
  set(wordfilter_bin_dir .)
  set(wordfilter_doc_dir .)
else()
  include(GNUInstallDirs)
  set(wordfilter_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(wordfilter_doc_dir ${CMAKE_INSTALL_DOCDIR})
  foreach(page manual IN ZIP_LISTS wordfilter_manual_pages wordfilter_manuals)
    string(REPLACE "|" ";" page "${page}")
    list(GET page 1 language)
    install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}man1
      COMPONENT program)
  endforeach()
endif()
install(TARGETS wordfilter RUNTIME DESTINATION ${wordfilter_bin_dir} COMPONENT program)
install(FILES README.md README.ko.md DESTINATION ${wordfilter_doc_dir} COMPONENT docs)
install(FILES examples/Input.txt DESTINATION ${wordfilter_doc_dir}/examples COMPONENT docs)
install(FILES examples/ko/Input.txt DESTINATION ${wordfilter_doc_dir}/examples/ko COMPONENT docs)
# The .deb holds its own copyright file and changelog (below). On Windows
# they are .txt files, which Notepad opens.
if(WIN32)
  install(FILES copyright DESTINATION ${wordfilter_doc_dir} RENAME copyright.txt COMPONENT program)
  install(FILES changelog DESTINATION ${wordfilter_doc_dir} RENAME changelog.txt COMPONENT program)
else()
  install(FILES copyright changelog DESTINATION ${wordfilter_doc_dir} COMPONENT program)
endif()

if(WIN32)
  find_program(WORDFILTER_MANDOC mandoc)
  if(WORDFILTER_MANDOC)
    set(wordfilter_manual_html)
    set(wordfilter_manual_html_script ${PROJECT_SOURCE_DIR}/cmake/manual_html.cmake)
    foreach(page manual IN ZIP_LISTS wordfilter_manual_pages wordfilter_manuals)
      string(REPLACE "|" ";" page "${page}")
      list(GET page 2 suffix)
      set(language en)
      if(suffix)
        string(SUBSTRING "${suffix}" 1 -1 language)
      endif()
      set(html ${PROJECT_BINARY_DIR}/wordfilter${suffix}.html)
      # The page's .Os names the program and its version, which the
      # footer shows (without it mandoc would name the build machine's
      # system).
      add_custom_command(OUTPUT ${html}
        COMMAND ${CMAKE_COMMAND} -DMANDOC=${WORDFILTER_MANDOC} -DPAGE=${manual}
          -DLANGUAGE=${language} -DOUTPUT=${html} -P ${wordfilter_manual_html_script}
        DEPENDS ${manual} ${wordfilter_manual_html_script}
        COMMENT "Rendering the manual page wordfilter${suffix}.html"
        VERBATIM)
      list(APPEND wordfilter_manual_html ${html})
    endforeach()
    add_custom_target(wordfilter_manual_html ALL DEPENDS ${wordfilter_manual_html})
    install(FILES ${wordfilter_manual_html} DESTINATION ${wordfilter_doc_dir} COMPONENT program)
  else()
    message(WARNING "mandoc was not found: the Windows package will lack the manual pages. "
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
  foreach(page manual IN ZIP_LISTS wordfilter_manual_pages wordfilter_manuals)
    string(REPLACE "|" ";" page "${page}")
    list(GET page 1 language)
    set(compressed ${wordfilter_deb_dir}/${language}wordfilter.1.gz)
    wordfilter_output(${compressed} ${manual} "Compressing ${language}wordfilter.1 for the .deb"
      ${WORDFILTER_GZIP} -9n -c ${manual})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}man1
      COMPONENT debian EXCLUDE_FROM_ALL)
    list(APPEND wordfilter_deb_files ${compressed})
  endforeach()
  wordfilter_output(${wordfilter_deb_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/changelog
    "Compressing changelog for the .deb" ${WORDFILTER_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/changelog)
  list(APPEND wordfilter_deb_files ${wordfilter_deb_dir}/changelog.gz)
  add_custom_target(wordfilter_deb_files ALL DEPENDS ${wordfilter_deb_files})

  set(wordfilter_deb_program wordfilter)
  if(TARGET wordfilter_dynamic)
    set(wordfilter_deb_program wordfilter_dynamic)
  endif()
  install(TARGETS ${wordfilter_deb_program} RUNTIME DESTINATION ${wordfilter_bin_dir}
    COMPONENT debian EXCLUDE_FROM_ALL)
  # The installed program loses the compilers' .comment section (and a
  # section named .note, if any), as Debian's own packaging strips it; its
  # other notes stay: the build id, and the one that marks control-flow
  # protection. Both Linux packages' programs, after cpack's strip.
  set(wordfilter_drop_comment [[
    execute_process(COMMAND "@CMAKE_OBJCOPY@" --remove-section=.comment --remove-section=.note
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@wordfilter_bin_dir@/wordfilter"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy --remove-section=.comment: failed (${status})")
    endif()]])
  string(CONFIGURE "${wordfilter_drop_comment}" wordfilter_drop_comment @ONLY)
  install(CODE "${wordfilter_drop_comment}" COMPONENT debian EXCLUDE_FROM_ALL)
  install(CODE "${wordfilter_drop_comment}" COMPONENT program)
  install(FILES ${wordfilter_deb_dir}/changelog.gz copyright DESTINATION ${wordfilter_doc_dir}
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME wordfilter COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# The installer's Path edit (src/installer/path_entry.cpp), which the
# unit tests check as a table on every platform; on Windows, the small
# program that applies it to the registry (src/installer/path_tool.cpp):
# the installer and its uninstaller carry it (NSIS.template.in), the zip
# does not, so it is built but never installed.
add_library(wordfilter_path_entry STATIC EXCLUDE_FROM_ALL src/installer/path_entry.cpp)
target_include_directories(wordfilter_path_entry PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(wordfilter_path_entry PRIVATE wordfilter_warnings wordfilter_reproducible
  wordfilter_hardening)
if(WIN32)
  add_executable(wordfilter_path src/installer/path_tool.cpp)
  target_link_libraries(wordfilter_path PRIVATE wordfilter_path_entry wordfilter_warnings
    wordfilter_reproducible wordfilter_hardening)
  # wmain, the entry that gets the arguments as UTF-16; no symbols, no
  # time stamp.
  target_link_options(wordfilter_path PRIVATE -municode -s LINKER:--no-insert-timestamp)
  set(CPACK_WORDFILTER_PATH_TOOL ${PROJECT_BINARY_DIR}/wordfilter_path.exe)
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
  # The zip, and the installer that cmake/NSIS.template.in describes.
  set(CPACK_GENERATOR "ZIP;NSIS")
  list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
  math(EXPR CPACK_WORDFILTER_NSIS_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
  if(CPACK_WORDFILTER_NSIS_BITS EQUAL 64)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  else()
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
  endif()
else()
  set(CPACK_GENERATOR "TGZ;DEB")
endif()

# The .tar.gz names the processor unless it is x86-64's, as the cross
# builds' toolchain files do: built on a 64-bit ARM machine, it is
# wordfilter-VERSION-Linux-aarch64.tar.gz, the name the cross build gives it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT DEFINED CPACK_SYSTEM_NAME
   AND NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries that the program links to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The same sources give the same packages: package_time.cmake fixes their
# time, package_stage.cmake the modes of folders, package_normalize.cmake
# the order, owners and modes in the archives. package_sums.cmake then
# writes their SHA256SUMS.
find_package(Git QUIET)
set(CPACK_WORDFILTER_GIT "${GIT_EXECUTABLE}")
set(CPACK_WORDFILTER_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_WORDFILTER_BINARY_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_normalize.cmake
  ${PROJECT_SOURCE_DIR}/cmake/package_sums.cmake)

include(CPack)
