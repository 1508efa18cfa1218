#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 and runs the end-to-end
# table and the documents' cmd sessions against it under Wine. Installs
# the cross compiler and Wine when they are missing. Fails on any failed
# case.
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
need_wine "$bits"
install_needed

timeout 600 cmake --preset "$preset"
timeout 900 cmake --build --preset "$preset" -j2
program="$PWD/build/$preset/wordfilter.exe"

# Statically linked: only DLLs that come with Windows may be imported.
dlls=$("$prefix-objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo "$dlls" | tr '\n' ' ')"
if echo "$dlls" | grep -viqE '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'; then
  echo "wordfilter.exe imports a DLL that Windows does not provide" >&2
  exit 1
fi

trap stop_wine EXIT
start_wine "$program"

timeout 900 python3 tests/e2e/run_cases.py "$program" --launcher "$wine" --windows </dev/null
# The cmd sessions that the documents show, run by the Windows program.
timeout 900 python3 tests/docs/examples.py "$program" README.md README.ko.md doc/wordfilter.1 \
  --launcher "$wine" --windows </dev/null
