# Keeps this machine's null, zero and full devices what they are. Run as
# root, a tool that is given a device as an output file may unlink it and
# write a regular file in its place (gcovr 5.2 does), and every later
# command that writes to /dev/null would then fill a file that others
# read. .ci/run runs each step through run_step: a step that left a
# device broken fails, naming itself, once the device has been made again
# so that the machine keeps working. Source it, then:
#
#   check_devices WHEN           # fails if a device is broken, saying WHEN
#   run_step NAME COMMAND...     # COMMAND, then check_devices
#
# The devices live in device_folder: /dev, or the scratch folder of this
# guard's test (tests/ci/devices_test.sh).

device_folder=/dev

# Each device as NAME:MAJOR:MINOR.
standard_devices=(null:1:3 zero:1:5 full:1:7)

# device_is PATH MAJOR MINOR: PATH is the character device MAJOR,MINOR.
device_is() {
  local numbers
  [ -c "$1" ] || return 1
  numbers=$(stat -c '%t %T' "$1") || return 1
  [ "$numbers" = "$(printf '%x %x' "$2" "$3")" ]
}

# describe PATH: what PATH is, in words, such as "a regular file".
describe() {
  local kind numbers major minor
  if [ ! -e "$1" ] && [ ! -L "$1" ]; then
    echo "missing"
    return 0
  fi
  kind=$(stat -c '%F' "$1") || kind="unreadable"
  if [ -c "$1" ] && numbers=$(stat -c '%t %T' "$1"); then
    read -r major minor <<<"$numbers"
    kind="$kind $((16#$major)),$((16#$minor))"
  fi
  echo "a $kind"
}

# check_devices WHEN: each device must be the character device with its
# numbers. One that is not is made again (mknod, mode 666), and the check
# fails, saying WHEN the device was found broken.
check_devices() {
  local when=$1 device name major minor path broken=0
  for device in "${standard_devices[@]}"; do
    IFS=: read -r name major minor <<<"$device"
    path=$device_folder/$name
    device_is "$path" "$major" "$minor" && continue
    broken=1
    echo "ci: $when, $path is $(describe "$path"), not the character device $major,$minor" >&2
    if make_device "$path" "$major" "$minor"; then
      echo "ci: $path made again" >&2
    else
      echo "ci: $path could not be made again" >&2
    fi
  done
  return "$broken"
}

# make_device PATH MAJOR MINOR: puts the character device MAJOR,MINOR at
# PATH in one step: made under another name in the same folder, then
# renamed over PATH (rename(2)), so that another process never finds a
# regular file or nothing there, and a file it writes there meanwhile is
# replaced. A folder at PATH, which no rename can replace, is removed
# first. The other name is removed if anything fails.
make_device() {
  local new
  new=$(dirname "$1")/.$(basename "$1").new-$$
  if [ -d "$1" ] && [ ! -L "$1" ]; then
    rm -rf -- "$1" || return 1
  fi
  mknod -m 666 "$new" c "$2" "$3" || return 1
  mv -fT -- "$new" "$1" && return 0
  rm -f -- "$new"
  return 1
}

# run_step NAME COMMAND...: runs COMMAND, then checks the devices. Fails
# with COMMAND's status if it failed, and with 1 if it broke a device
# but ended with status 0.
run_step() {
  local name=$1 status=0
  shift
  "$@" || status=$?
  if ! check_devices "after the step $name"; then
    echo "ci: the step $name broke a device: FAILED" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  return "$status"
}
