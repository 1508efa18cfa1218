# Cross-compiles for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu,
# libgtest-dev:arm64 for the tests), tested under qemu-user.
#
#   cmake --preset linux-arm64 && cmake --build --preset linux-arm64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WORDFILTER_TRIPLET aarch64-linux-gnu)
set(WORDFILTER_DEBIAN_ARCH arm64)
set(WORDFILTER_EMULATOR_NAMES qemu-aarch64-static qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
