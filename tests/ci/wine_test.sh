#!/usr/bin/env bash
# The Wine helpers of the CI steps (.ci/wine.sh), with a fake Wine: a
# step that starts Wine and then passes or fails, or fails before Wine is
# found, or never starts it, must leave the WINEPREFIX it was given (a
# developer's folder) untouched and nothing in its TMPDIR, of its own or
# of Wine's; the server it stops must be that of its own prefix.
#
#   bash tests/ci/wine_test.sh .ci/wine.sh
set -euo pipefail

helpers=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-wine-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A fake Wine: the server notes each call and the prefix it was for, and
# when started leaves a folder in TMPDIR, as Wine's does; the launcher
# ends with the status it is given. The steps' PATH holds only
# the commands the helpers use, so that no real Wine is found.
mkdir "$scratch/wine" "$scratch/no-wine" "$scratch/bin"
cat >"$scratch/wine/wineserver" <<'SERVER'
#!/bin/sh
echo "$1 $WINEPREFIX" >>"$WINE_TEST_CALLS"
[ "$1" != -p ] || mkdir "${TMPDIR:-/tmp}/wine-server"
SERVER
cat >"$scratch/wine/wine64" <<'LAUNCHER'
#!/bin/sh
exit "$WINE_TEST_STATUS"
LAUNCHER
chmod +x "$scratch/wine/wineserver" "$scratch/wine/wine64"
for tool in mktemp mkdir timeout rm; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done

failures=0
cases=0

# What each step runs first: the helpers, with the fake Wine's folder.
# shellcheck disable=SC2016 # expanded by the step's own shell
step_opening='set -euo pipefail
. "$HELPERS"
wine_tools=$TOOLS
trap stop_wine EXIT
uses_prefix() {
  [ -d "$WINEPREFIX" ] && [[ $WINEPREFIX == "$STEP_TMPDIR"/* ]] || exit 9
  [ -d "$TMPDIR" ] && [[ $TMPDIR == "$STEP_TMPDIR"/* ]] || exit 9
  echo >"$WINEPREFIX/used"
  echo >"$TMPDIR/used"
}
'

# fail CASE MESSAGE: records a failure of CASE.
fail() {
  echo "FAILED: $1: $2"
  failures=$((failures + 1))
}

# check_case CASE WANT TOOLS LAUNCHER_STATUS STEP: STEP, run by bash under
# set -euo pipefail with stop_wine as its EXIT trap and Wine in TOOLS,
# must end with status WANT (any failure if WANT is "fail"). STEP may
# call uses_prefix, which fails unless WINEPREFIX and TMPDIR are folders
# of the step's own, in its TMPDIR, and writes in both, as ctest's tests
# would. Afterwards
# the developer's prefix holds its file, TMPDIR is empty, and every call
# of the server was for a prefix other than the developer's.
check_case() {
  local case=$1 want=$2 tools=$3 launcher_status=$4 step=$5 folder status=0 left
  folder=$scratch/$((++cases))
  mkdir -p "$folder/developer" "$folder/tmp"
  echo kept >"$folder/developer/file"
  WINEPREFIX=$folder/developer TMPDIR=$folder/tmp STEP_TMPDIR=$folder/tmp PATH=$scratch/bin \
    WINE_TEST_CALLS=$folder/calls WINE_TEST_STATUS=$launcher_status \
    HELPERS=$helpers TOOLS=$tools \
    "$BASH" -c "$step_opening$step" >"$folder/log" 2>&1 || status=$?
  if [ "$want" = fail ]; then
    [ "$status" -ne 0 ] || fail "$case" "the step ended with status 0, expected a failure"
  else
    [ "$status" -eq "$want" ] || fail "$case" "the step ended with status $status, expected $want"
  fi
  [ "$(cat "$folder/developer/file" 2>/dev/null)" = kept ] ||
    fail "$case" "the developer's WINEPREFIX lost its file"
  left=$(find "$folder/tmp" -mindepth 1 -maxdepth 1)
  [ -z "$left" ] || fail "$case" "left behind: $left"
  if [ -e "$folder/calls" ] && grep -q " $folder/developer\$" "$folder/calls"; then
    fail "$case" "the server was called for the developer's prefix"
  fi
  echo "$case: status $status"
  sed 's/^/  /' "$folder/log" "$folder/calls" 2>/dev/null || true
}

check_case "Wine never started" 0 "$scratch/wine" 1 'true'
check_case "a failure before Wine starts" 3 "$scratch/wine" 1 'exit 3'
# As .ci/windows.sh does: the launcher named, the server looked for.
check_case "Wine's server not found" fail "$scratch/no-wine" 1 'start_wine program.exe wine64'
check_case "Wine not found" fail "$scratch/no-wine" 1 'start_wine program.exe'
check_case "a warm-up that cannot run the program" fail "$scratch/wine" 0 \
  'start_wine program.exe'
check_case "Wine started, the step passes" 0 "$scratch/wine" 1 \
  'start_wine program.exe; uses_prefix'
check_case "Wine started, the step fails" 4 "$scratch/wine" 1 \
  'start_wine program.exe; uses_prefix; exit 4'
check_case "started, stopped and started again" 0 "$scratch/wine" 1 \
  'start_wine program.exe; stop_wine; start_wine program.exe; uses_prefix'

# Each started server was stopped, for its own prefix.
for run in 6 7 8; do
  started=$(grep -c '^-p ' "$scratch/$run/calls" || true)
  stopped=$(grep -c '^-k ' "$scratch/$run/calls" || true)
  [ "$started" -ge 1 ] || fail "case $run" "the server was never started"
  [ "$started" -eq "$stopped" ] ||
    fail "case $run" "the server was started $started times and stopped $stopped times"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all $cases cases passed"
