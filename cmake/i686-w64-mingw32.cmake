# Cross-compiles for 32-bit Windows with MinGW-w64 (Debian:
# g++-mingw-w64-i686), tested under Wine's 32-bit launcher (Debian:
# wine32:i386; wine64 alone starts a 32-bit program and does nothing).
#
#   cmake --preset windows-i686 && cmake --build --preset windows-i686
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WORDFILTER_WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/cross-mingw-w64.cmake)
