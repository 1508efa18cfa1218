# Cross-compiles for Windows with MinGW-w64 on a Linux host. Included by
# the toolchain file of each processor (x86_64-w64-mingw32.cmake,
# i686-w64-mingw32.cmake), which sets CMAKE_SYSTEM_PROCESSOR and
# WORDFILTER_WINE_NAMES, the Wine launchers that run its programs.
#
# Every executable is linked statically, so wordfilter.exe needs no
# compiler runtime DLLs, only those that every Windows has.
set(CMAKE_SYSTEM_NAME Windows)

set(WORDFILTER_MINGW_PREFIX ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

# Either thread flavour will do: the program has one thread.
find_program(CMAKE_CXX_COMPILER NAMES
  ${WORDFILTER_MINGW_PREFIX}-g++-win32
  ${WORDFILTER_MINGW_PREFIX}-g++-posix
  ${WORDFILTER_MINGW_PREFIX}-g++
  REQUIRED)

# Look for libraries and headers of the target only, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${WORDFILTER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The program's tests run it under Wine, CMAKE_CROSSCOMPILING_EMULATOR.
# Debian keeps the launchers off PATH, in /usr/lib/wine: wine64 for 64-bit
# programs, wine (from wine32) for 32-bit ones. The launcher found is kept
# in the cache, where .ci/windows.sh reads it to start Wine with the same
# one; -DCMAKE_CROSSCOMPILING_EMULATOR=... names another. Without Wine the
# tests are skipped, or with CI set the configure fails (tests/CMakeLists.txt).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WORDFILTER_WINE NAMES ${WORDFILTER_WINE_NAMES} HINTS /usr/lib/wine)
  if(WORDFILTER_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WORDFILTER_WINE} CACHE STRING
      "The command that runs the Windows programs of the tests")
  endif()
endif()
