# Cross-compiles for 64-bit Windows with MinGW-w64 on a Linux host.
#
#   cmake --preset windows && cmake --build --preset windows
#
# The program is linked statically, so wordfilter.exe needs no compiler
# runtime DLLs, only those that every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WORDFILTER_MINGW_PREFIX x86_64-w64-mingw32)

# Either thread flavour will do: the program has one thread.
find_program(CMAKE_CXX_COMPILER NAMES
  ${WORDFILTER_MINGW_PREFIX}-g++-win32
  ${WORDFILTER_MINGW_PREFIX}-g++-posix
  ${WORDFILTER_MINGW_PREFIX}-g++
  REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WORDFILTER_MINGW_PREFIX}-windres)

# Look for libraries and headers of the target only, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${WORDFILTER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Runs the program's end-to-end tests under Wine when it is installed;
# Debian keeps the 64-bit launcher off PATH.
find_program(WORDFILTER_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(WORDFILTER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WORDFILTER_WINE})
endif()
