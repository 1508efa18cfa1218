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
#                              # exports WINEPREFIX and TMPDIR, which the
#                              # programs that this shell starts, such as
#                              # ctest, inherit
#   "$wine" PROGRAM.exe
#
# start_wine makes one folder of its own (wine_folder) for the prefix and
# for every temporary file of Wine and of the programs it runs: without
# a /run/user folder, Wine's server keeps its socket in TMPDIR and leaves
# it there. stop_wine removes only that folder, never a WINEPREFIX that
# came from the environment, gives TMPDIR back, and does nothing if
# start_wine made no folder.

# Where Debian keeps the 64-bit Wine launcher and server, off PATH.
wine_tools=/usr/lib/wine
# The folder that start_wine made, the server it started and the TMPDIR
# it replaced (unset if empty), or empty.
wine_folder=""
wine_server=""
wine_tmpdir=""

# find_wine_tool NAME...: the path of the first NAME found in wine_tools
# or on PATH.
find_wine_tool() {
  local candidate
  for candidate in "$@"; do
    if [ -x "$wine_tools/$candidate" ]; then
      echo "$wine_tools/$candidate"
      return 0
    fi
    if command -v "$candidate" >/dev/null; then
      command -v "$candidate"
      return 0
    fi
  done
  echo "wine.sh: none of $* found in $wine_tools or on PATH" >&2
  return 1
}

# A 32-bit program needs wine32, of the i386 architecture; without it,
# Wine starts the program and ends with status 0 having done nothing.
need_wine() {
  find_wine_tool wine64 >/dev/null 2>&1 || needed+=(wine64)
  [ "${1:-}" != win32 ] || need wine32:i386 "$wine_tools/wine"
}

# start_wine PROGRAM [LAUNCHER] makes the prefix, starts the server and
# runs PROGRAM once with LAUNCHER (by default wine64, or wine) without
# Input.txt, which must end with status 1: the first run creates the
# prefix, slowly, and shows whether this launcher runs the program (a Wine
# that cannot run it may end with status 0).
start_wine() {
  local program=$1 server status=0
  if [ -n "${2:-}" ]; then
    wine=$2
  else
    wine=$(find_wine_tool wine64 wine) || return 1
  fi
  server=$(find_wine_tool wineserver wineserver64) || return 1
  wine_folder=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-wine.XXXXXX") || return 1
  wine_server=$server wine_tmpdir=${TMPDIR:-}
  mkdir "$wine_folder/prefix" "$wine_folder/tmp" "$wine_folder/warm-up" || return 1
  export WINEPREFIX=$wine_folder/prefix TMPDIR=$wine_folder/tmp
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  # Wine's helper processes keep the pipes of whatever started them open:
  # start the server first, and send the first run's output nowhere.
  timeout 60 "$wine_server" -p </dev/null >/dev/null 2>&1 || return 1
  (cd "$wine_folder/warm-up" && timeout 600 "$wine" "$program" </dev/null >/dev/null 2>&1) ||
    status=$?
  if [ "$status" -ne 1 ]; then
    echo "warm-up run of $program by $wine ended with status $status, expected 1" \
      "(Wine ends a 32-bit program at once with status 0 without wine32:i386)" >&2
    return 1
  fi
}

# stop_wine stops the server that start_wine started, waits for it to
# end, removes start_wine's folder and gives TMPDIR back; without such a
# folder, it does nothing. Safe in an EXIT trap under set -eu, whatever
# failed before.
stop_wine() {
  [ -n "$wine_folder" ] || return 0
  if [ -n "$wine_server" ]; then
    timeout 60 "$wine_server" -k >/dev/null 2>&1 || true
    timeout 60 "$wine_server" -w >/dev/null 2>&1 || true
  fi
  rm -rf "$wine_folder"
  unset WINEPREFIX
  if [ -n "$wine_tmpdir" ]; then export TMPDIR=$wine_tmpdir; else unset TMPDIR; fi
  wine_folder="" wine_server="" wine_tmpdir=""
}
