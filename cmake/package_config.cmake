# Included by cpack for each generator before it installs anything
# (CPACK_PROJECT_CONFIG_FILE), with CPACK_GENERATOR naming that generator.
#
# Picks the install components of each package (see packaging.cmake):
# the .deb holds the files that Debian's policy asks for, the .tar.gz and
# the .zip the program as built. Then fixes the packages' time.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(wordfilter_components docs debian)
else()
  set(wordfilter_components docs program)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(component IN LISTS wordfilter_components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_WORDFILTER_BINARY_DIR} wordfilter ${component} /)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/package_time.cmake)
