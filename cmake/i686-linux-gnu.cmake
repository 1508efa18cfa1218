# Cross-compiles for 32-bit x86 Linux, where long and pointers are 32 bits
# (Debian: g++-i686-linux-gnu, libgtest-dev:i386 for the tests). An x86-64
# machine runs the programs itself; any other runs them under qemu-user.
#
#   cmake --preset linux-i686 && cmake --build --preset linux-i686
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WORDFILTER_TRIPLET i686-linux-gnu)
set(WORDFILTER_DEBIAN_ARCH i386)
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  set(WORDFILTER_EMULATOR_NAMES qemu-i386-static qemu-i386)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
