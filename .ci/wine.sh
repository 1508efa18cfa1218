# Runs Windows programs under Wine in the CI steps, in a private prefix
# without a display, debug output or the offer to install Mono and Gecko.
# Source it after .ci/install.sh, then:
#
#   need_wine [win32]          # before install_needed: Wine, if missing,
#                              # and with win32 its 32-bit half
#   install_needed
#   trap stop_wine EXIT
#   start_wine PROGRAM.exe [LAUNCHER]
#                              # sets $wine, the launcher to run programs with
#                              # (LAUNCHER if given, else wine64 or wine), and
#                              # exports WINEPREFIX, which the programs that
#                              # this shell starts, such as ctest, inherit
#   "$wine" PROGRAM.exe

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

# A 32-bit program needs wine32, of the i386 architecture; without it,
# Wine starts the program and ends with status 0 having done nothing.
need_wine() {
  find_wine_tool wine64 >/dev/null || needed+=(wine64)
  [ "${1:-}" != win32 ] || need wine32:i386 /usr/lib/wine/wine
}

# start_wine PROGRAM [LAUNCHER] makes the prefix, starts the server and
# runs PROGRAM once with LAUNCHER (by default wine64, or wine) without
# Input.txt, which must end with status 1: the first run creates the
# prefix, slowly, and shows whether this launcher runs the program (a Wine
# that cannot run it may end with status 0).
start_wine() {
  local program=$1 warm_up status=0
  wine=${2:-$(find_wine_tool wine64 wine)}
  wineserver=$(find_wine_tool wineserver wineserver64)
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-wine.XXXXXX")
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  # Wine's helper processes keep the pipes of whatever started them open:
  # start the server first, and send the first run's output nowhere.
  timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1
  warm_up=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-warm-up.XXXXXX")
  (cd "$warm_up" && timeout 600 "$wine" "$program" </dev/null >/dev/null 2>&1) || status=$?
  rm -rf "$warm_up"
  if [ "$status" -ne 1 ]; then
    echo "warm-up run of $program by $wine ended with status $status, expected 1" \
      "(Wine ends a 32-bit program at once with status 0 without wine32:i386)" >&2
    return 1
  fi
}

# stop_wine stops the server and removes the prefix, if start_wine made one.
stop_wine() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  unset WINEPREFIX
}
