# Run by cpack after package_normalize.cmake, once for each generator
# (CPACK_POST_BUILD_SCRIPTS): writes SHA256SUMS beside the packages, in
# sha256sum's format with bare file names, so that
#
#   sha256sum -c SHA256SUMS
#
# in that folder checks them.
#
# cpack runs this script while the generator's packages are still in its
# staging folder (CPACK_PACKAGE_FILES), in their final bytes, and copies
# them to the output folder afterwards. So the file lists those packages,
# and the packages of this version that earlier generators have put in the
# output folder: written again after each generator, it covers every
# package of the build once cpack is done (the .tar.gz and the .deb, say).
set(output ${CPACK_OUTPUT_FILE_PREFIX})
if(NOT output)
  set(output ${CPACK_PACKAGE_DIRECTORY})
endif()

set(name ${CPACK_PACKAGE_NAME})
set(version ${CPACK_PACKAGE_VERSION})
file(GLOB packages LIST_DIRECTORIES false
  ${output}/${name}-${version}-*.tar.gz
  ${output}/${name}_${version}_*.deb
  ${output}/${name}-${version}-*.zip
  ${output}/${name}-${version}-*.exe)

set(names)
# By name: a staged package takes the place of an older copy in the output
# folder.
foreach(package IN LISTS packages CPACK_PACKAGE_FILES)
  get_filename_component(file_name ${package} NAME)
  string(MAKE_C_IDENTIFIER "${file_name}" key)
  set(path_of_${key} ${package})
  list(APPEND names ${file_name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

set(sums)
foreach(file_name IN LISTS names)
  string(MAKE_C_IDENTIFIER "${file_name}" key)
  file(SHA256 ${path_of_${key}} sum)
  string(APPEND sums "${sum}  ${file_name}\n")
endforeach()
file(WRITE ${output}/SHA256SUMS.tmp "${sums}")
file(RENAME ${output}/SHA256SUMS.tmp ${output}/SHA256SUMS)
