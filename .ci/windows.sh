#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 and runs the end-to-end
# table against it under Wine. Installs the cross compiler and Wine when
# they are missing. Fails on any failed case.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian keeps the 64-bit Wine launcher and server off PATH.
find_wine_tool() {
  local candidate
  for candidate in "$@"; do
    if [ -x "/usr/lib/wine/$candidate" ]; then
      echo "/usr/lib/wine/$candidate"
      return 0
    fi
    if command -v "$candidate" >/dev/null; then
      command -v "$candidate"
      return 0
    fi
  done
  return 1
}

. .ci/install.sh
need cmake cmake
need python3 python3
need g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++
find_wine_tool wine64 >/dev/null || needed+=(wine64)
install_needed
wine=$(find_wine_tool wine64 wine)
wineserver=$(find_wine_tool wineserver wineserver64)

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

# A private Wine prefix, without a display, debug output or the offer to
# install Mono and Gecko.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() {
  timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

# Wine's helper processes keep the pipes of whatever started them open:
# start the server first, and send the first run's output (which creates
# the prefix, slowly) nowhere.
timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1
warm_up=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-warm-up.XXXXXX")
status=0
(cd "$warm_up" && timeout 600 "$wine" "$program" </dev/null >/dev/null 2>&1) || status=$?
rm -rf "$warm_up"
# Without Input.txt the program exits with 1; anything else means Wine
# did not run it.
if [ "$status" -ne 1 ]; then
  echo "warm-up run under Wine ended with status $status, expected 1" >&2
  exit 1
fi

timeout 900 python3 tests/e2e/run_cases.py "$program" --launcher "$wine" --windows </dev/null
