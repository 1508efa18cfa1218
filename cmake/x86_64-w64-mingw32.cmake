# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64), tested under Wine (Debian: wine64).
#
#   cmake --preset windows && cmake --build --preset windows
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WORDFILTER_WINE_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/cross-mingw-w64.cmake)
