#!/usr/bin/env bash
# The CI guard of the null, zero and full devices (.ci/devices.sh), run on
# devices made in a scratch folder, never on /dev: fake steps break one
# of them, and the guard must fail, name the step and the device, and
# leave each device the character device with its numbers again. A step
# that breaks nothing keeps its own exit status.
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

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all $cases cases passed"
