#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 and runs its tests
# (ctest: the end-to-end table, the documents' cmd sessions) under Wine.
# Installs the cross compiler and Wine when they are missing. Fails on
# any failed test, and under CI on a skipped one (tests/CMakeLists.txt).
#
#   bash .ci/windows.sh [PRESET]    # windows (x86-64, the default) or windows-i686
. "$(dirname "$0")/prelude.sh" || exit

preset=${1:-windows}
case $preset in
  windows) processor=x86_64 compiler=g++-mingw-w64-x86-64 bits=win64 ;;
  windows-i686) processor=i686 compiler=g++-mingw-w64-i686 bits=win32 ;;
  *) echo "windows.sh: unknown preset $preset" >&2; exit 2 ;;
esac
prefix=$processor-w64-mingw32

. .ci/wine.sh
need cmake cmake
need python3 python3
need "$compiler" "$prefix-g++"
# The manual pages' tests, and the HTML pages of the Windows package.
need_manual_tools
need_wine "$bits"
install_needed

timeout 600 cmake --preset "$preset"
timeout 900 cmake --build --preset "$preset" -j2
program="$PWD/build/$preset/wordfilter.exe"

# Statically linked: only DLLs that come with Windows may be imported.
# MinGW-w64 as Debian builds it links the C runtime of every Windows,
# msvcrt.dll; the program imports that and KERNEL32.dll, nothing else.
# Any other DLL (ucrtbase.dll and the api-ms-win-* sets that a UCRT
# toolchain would bring, part of Windows only since Windows 10) means the
# toolchain or the program changed what the .exe needs: look before
# allowing it here.
dlls=$("$prefix-objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo "$dlls" | tr '\n' ' ')"
if echo "$dlls" | grep -viqE '^(kernel32|msvcrt)\.dll$'; then
  echo "wordfilter.exe imports a DLL other than KERNEL32.dll and msvcrt.dll" >&2
  exit 1
fi

# The tests run the program under the launcher that the configure found,
# kept in the cache. Wine starts with that launcher, in a private prefix
# that start_wine exports (WINEPREFIX) and ctest's tests inherit.
launcher=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "build/$preset/CMakeCache.txt")
if [ -z "$launcher" ]; then
  echo "windows.sh: build/$preset names no Wine launcher (CMAKE_CROSSCOMPILING_EMULATOR)" >&2
  exit 1
fi
trap stop_wine EXIT
start_wine "$program" "$launcher"

# Every test that tests/CMakeLists.txt registers for the preset.
timeout 1800 ctest --preset "$preset" </dev/null
