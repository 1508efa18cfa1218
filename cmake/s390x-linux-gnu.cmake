# Cross-compiles for IBM Z Linux, a big-endian 64-bit machine (Debian:
# g++-s390x-linux-gnu, libgtest-dev:s390x for the tests), tested under
# qemu-user.
#
#   cmake --preset linux-s390x && cmake --build --preset linux-s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(WORDFILTER_TRIPLET s390x-linux-gnu)
set(WORDFILTER_DEBIAN_ARCH s390x)
set(WORDFILTER_EMULATOR_NAMES qemu-s390x-static qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
