#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 and runs the end-to-end
# table against it under Wine. Installs the cross compiler and Wine when
# they are missing. Fails on any failed case.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
. .ci/wine.sh
need cmake cmake
need python3 python3
need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++
need_wine
install_needed

timeout 600 cmake --preset windows
timeout 900 cmake --build --preset windows -j2
program="$PWD/build/windows/wordfilter.exe"

# Statically linked: only DLLs that come with Windows may be imported.
dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo "$dlls" | tr '\n' ' ')"
if echo "$dlls" | grep -viqE '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'; then
  echo "wordfilter.exe imports a DLL that Windows does not provide" >&2
  exit 1
fi

trap stop_wine EXIT
start_wine "$program"

timeout 900 python3 tests/e2e/run_cases.py "$program" --launcher "$wine" --windows </dev/null
