#!/usr/bin/env bash
# The CI guard of the null, zero and full devices (.ci/devices.sh), run on
# devices made in a scratch folder, never on /dev: fake steps break one
# of them, and the guard must fail, name the step and the device, and
# leave each device the character device with its numbers again, made
# under another name and renamed over the broken one, which leaves no
# other name behind, even when the rename fails, and no moment for
# another process writing there to take the device's place. A step that
# breaks nothing keeps its own exit status.
#
#   bash tests/ci/devices_test.sh .ci/devices.sh
#
# Making devices takes root (mknod): elsewhere the test ends with status
# 77, which ctest counts as a skip, but under CI (tests/CMakeLists.txt).
set -euo pipefail

guard=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-devices.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

if ! mknod "$scratch/probe" c 1 3 2>"$scratch/probe.err"; then
  echo "mknod cannot make a device here ($(cat "$scratch/probe.err")); this test needs root"
  exit 77
fi

# Each device as NAME MAJOR MINOR, written out here rather than taken from
# the guard, whose own list is under test.
expected=("null 1 3" "zero 1 5" "full 1 7")

# make_devices FOLDER: the three devices, as /dev has them.
make_devices() {
  local device name major minor
  mkdir "$1"
  for device in "${expected[@]}"; do
    read -r name major minor <<<"$device"
    mknod -m 666 "$1/$name" c "$major" "$minor"
  done
}

failures=0

# entries FOLDER: the names in FOLDER, sorted, on one line.
entries() {
  local names
  names=$(find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort) || return
  echo "${names//$'\n'/ }"
}

# fail CASE MESSAGE: records a failure of CASE.
fail() {
  echo "FAILED: $1: $2"
  failures=$((failures + 1))
}

# check_case CASE STATUS BROKEN COMMAND: the step COMMAND, run by bash in
# a folder of fresh devices, must leave run_step with STATUS, the devices
# whole, and a message naming the step and each device in BROKEN (a list
# separated by spaces), or no message if BROKEN is empty.
check_case() {
  local case=$1 want=$2 broken_names=$3 command=$4 folder status=0 log device name major minor found
  folder=$scratch/$((++cases))
  log=$folder.log
  make_devices "$folder"
  (
    # shellcheck source=../../.ci/devices.sh # the guard under test, or a broken copy
    . "$guard"
    device_folder=$folder
    cd "$folder"
    run_step "fake-step-$cases" bash -c "$command"
  ) 2>"$log" || status=$?
  [ "$status" -eq "$want" ] || fail "$case" "run_step ended with status $status, expected $want"
  for device in "${expected[@]}"; do
    read -r name major minor <<<"$device"
    if [ ! -c "$folder/$name" ]; then
      fail "$case" "$name is not a character device afterwards"
      continue
    fi
    # stat shows the numbers in hexadecimal.
    found=$(stat -c '%t %T %a' "$folder/$name")
    if [ "$found" != "$(printf '%x %x 666' "$major" "$minor")" ]; then
      fail "$case" "$name is $found afterwards (major, minor, mode), expected $major $minor 666"
    fi
  done
  # The device made under another name leaves no trace of that name.
  [ "$(entries "$folder")" = "full null zero" ] ||
    fail "$case" "the folder holds $(entries "$folder")"
  if [ -z "$broken_names" ]; then
    [ ! -s "$log" ] || fail "$case" "the guard complained: $(cat "$log")"
  else
    grep -q "fake-step-$cases" "$log" || fail "$case" "the step is not named: $(cat "$log")"
    for name in $broken_names; do
      grep -q "$folder/$name " "$log" || fail "$case" "$name is not named: $(cat "$log")"
    done
  fi
  echo "$case: status $status"
  sed 's/^/  /' "$log"
}

cases=0
check_case "a step that keeps the devices" 0 "" 'true'
check_case "a step that fails and keeps them" 3 "" 'exit 3'
check_case "null replaced by a regular file" 1 "null" 'rm null && echo text >null'
check_case "zero with the numbers of null" 1 "zero" 'rm zero && mknod zero c 1 3'
check_case "full removed" 1 "full" 'rm full'
check_case "null made a folder, by a step that fails" 4 "null" 'rm null && mkdir null && exit 4'
check_case "all three broken" 1 "null zero full" 'rm null zero full && touch null zero full'

# check_devices WHEN in FOLDER, with the guard under test.
check_devices_in() {
  (
    # shellcheck source=../../.ci/devices.sh # the guard under test, or a broken copy
    . "$guard"
    device_folder=$1
    check_devices "$2"
  )
}

# A repair that cannot rename its device over the broken one fails and
# says so, and leaves no device under another name.
case="a repair whose rename fails"
cases=$((cases + 1))
folder=$scratch/no-rename
make_devices "$folder"
rm "$folder/null"
echo text >"$folder/null"
mkdir "$scratch/failing-mv"
printf '#!/bin/sh\nexit 1\n' >"$scratch/failing-mv/mv"
chmod +x "$scratch/failing-mv/mv"
status=0
PATH=$scratch/failing-mv:$PATH check_devices_in "$folder" "in a test" 2>"$folder.log" || status=$?
[ "$status" -eq 1 ] || fail "$case" "check_devices ended with status $status, expected 1"
grep -q "$folder/null could not be made again" "$folder.log" ||
  fail "$case" "the failure is not said: $(cat "$folder.log")"
[ "$(entries "$folder")" = "full null zero" ] ||
  fail "$case" "the folder holds $(entries "$folder")"
echo "$case: status $status"
sed 's/^/  /' "$folder.log"

# Another process writes to null without end, making a regular file
# whenever nothing is there, while null is broken and repaired 50 times:
# after each repair it is the device. Removing the broken file and then
# making the device leaves a moment in which the writer's file takes its
# place and the device cannot be made.
case="a writer racing the repair"
cases=$((cases + 1))
folder=$scratch/race
make_devices "$folder"
(while :; do : >>"$folder/null"; done) 2>/dev/null &
writer=$!
lost=0
for round in $(seq 50); do
  rm "$folder/null"
  check_devices_in "$folder" "round $round" 2>>"$folder.log" || true
  [ -c "$folder/null" ] || lost=$((lost + 1))
done
kill "$writer"
wait "$writer" 2>/dev/null || true
[ "$lost" -eq 0 ] ||
  fail "$case" "null was not the device after $lost of 50 repairs: $(grep -v 'made again' "$folder.log" | sort | uniq -c | head -n 3)"
echo "$case: $lost of 50 repairs lost"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all $cases cases passed"
