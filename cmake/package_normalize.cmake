# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# makes them the same bytes on every machine and in every folder. cpack
# takes the times from SOURCE_DATE_EPOCH (see package_time.cmake), but
# leaves the order of a .tar.gz or .zip to the file system, their owners to
# the user who packs, and the modes of a .deb's members to the umask.
#
# - .tar.gz: packed again with GNU tar in name order, owned by root, with
#   modes u=rw,go=r (executables and folders also x), gzip without a time;
# - .deb and .zip: strip-nondeterminism.
#
# Without those tools the packages stay as cpack made them, with a warning.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
  return()
endif()

find_program(WORDFILTER_TAR NAMES gtar tar)
find_program(WORDFILTER_GZIP gzip)
find_program(WORDFILTER_STRIP_NONDETERMINISM strip-nondeterminism)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: failed (${status})")
  endif()
endfunction()

function(repack_tar_gz package)
  execute_process(COMMAND ${WORDFILTER_TAR} --version OUTPUT_VARIABLE version ERROR_QUIET)
  if(NOT version MATCHES "GNU tar" OR NOT WORDFILTER_GZIP)
    message(WARNING "GNU tar and gzip are needed to make ${package} reproducible")
    return()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  run(${WORDFILTER_TAR} -xzf ${package} -C ${tree})
  file(GLOB top RELATIVE ${tree} ${tree}/*)
  run(${WORDFILTER_TAR} --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
      --mode=u=rwX,go=rX --mtime=@${epoch} -C ${tree} -cf ${package}.tar ${top})
  file(REMOVE_RECURSE ${tree})
  run(${WORDFILTER_GZIP} -9nf ${package}.tar)
  file(RENAME ${package}.tar.gz ${package})
endfunction()

function(strip_nondeterminism type package)
  if(NOT WORDFILTER_STRIP_NONDETERMINISM)
    message(WARNING "strip-nondeterminism (Debian: apt-get install strip-nondeterminism) "
      "is needed to make ${package} reproducible")
    return()
  endif()
  # A zip stores local times: read the time in UTC everywhere.
  run(${CMAKE_COMMAND} -E env TZ=UTC ${WORDFILTER_STRIP_NONDETERMINISM}
      --normalizers=+${type} --type ${type} --timestamp ${epoch} ${package})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    repack_tar_gz(${package})
  elseif(package MATCHES "\\.deb$")
    strip_nondeterminism(ar ${package})
  elseif(package MATCHES "\\.zip$")
    strip_nondeterminism(zip ${package})
  endif()
endforeach()
