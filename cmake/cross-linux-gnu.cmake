# Cross-compiles for Linux with Debian's GNU cross compilers. Included by
# the toolchain file of each processor (aarch64-linux-gnu.cmake and its
# siblings), which sets CMAKE_SYSTEM_PROCESSOR, WORDFILTER_TRIPLET (the
# compiler's prefix), WORDFILTER_DEBIAN_ARCH (Debian's name of the
# architecture) and, when this machine cannot run the target's programs
# itself, WORDFILTER_EMULATOR_NAMES.
#
# The libraries of the target come from the cross compiler's own folder
# (/usr/TRIPLET) and from Debian's packages of the target's architecture
# (libgtest-dev:arm64 installs into /usr/lib/aarch64-linux-gnu), which
# the compiler and CMake both search.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${WORDFILTER_TRIPLET}-g++ REQUIRED)

# The packages name the target, not the build machine: the .deb its
# Debian architecture, the .tar.gz its processor.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${WORDFILTER_DEBIAN_ARCH})
set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

# The tests run through qemu-user (Debian: qemu-user-static), unless
# CMAKE_CROSSCOMPILING_EMULATOR names another emulator (a list: the
# command and its arguments).
if(WORDFILTER_EMULATOR_NAMES AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WORDFILTER_EMULATOR NAMES ${WORDFILTER_EMULATOR_NAMES})
  if(WORDFILTER_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WORDFILTER_EMULATOR})
  endif()
endif()
