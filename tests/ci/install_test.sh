#!/usr/bin/env bash
# How CI installs what it lacks (.ci/install.sh), with a fake apt-get on a
# machine where another apt holds a lock for a while: install_needed must
# wait its turn and then install, or give up once the wait is over and
# name the lock; try apt-get update again after it fails, three times in
# all; never run apt-get install again once dpkg has run and failed; and
# add a package's architecture only when dpkg has said it is missing.
#
#   bash tests/ci/install_test.sh .ci/install.sh
#
# The fake apt-get acts as apt 2.6 does: it waits for dpkg's lock for as
# long as DPkg::Lock::Timeout allows, and fails at once on the lists' lock
# (update) and the downloads' lock (install). Time is a fake clock, which
# date reads and sleep and apt-get's waits move on: nothing really waits.
set -euo pipefail

helpers=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wordfilter-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin"
cat >"$scratch/bin/apt-get" <<'APT'
#!/usr/bin/env bash
# A lock NAME is held until the time in $APT_TEST/NAME, if any.
set -euo pipefail
echo "$*" >>"$APT_TEST/calls"
wait_for=0
if [ "$1" = -o ] && [[ $2 == DPkg::Lock::Timeout=* ]]; then
  wait_for=${2#*=}
  shift 2
fi
# held NAME: how many seconds more NAME is held.
held() {
  local until=0 now
  [ ! -f "$APT_TEST/$1" ] || until=$(cat "$APT_TEST/$1")
  now=$(date +%s)
  echo $((until > now ? until - now : 0))
}
# fail_once NAME MESSAGE: fails with MESSAGE while $APT_TEST/NAME counts
# failures left.
fail_once() {
  local left=0
  [ ! -f "$APT_TEST/$1" ] || left=$(cat "$APT_TEST/$1")
  [ "$left" -gt 0 ] || return 0
  echo $((left - 1)) >"$APT_TEST/$1"
  echo "$2" >&2
  exit 100
}
case $1 in
  update)
    if [ "$(held lists)" -gt 0 ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4321 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi
    fail_once update-failures "E: Failed to fetch http://example.invalid/InRelease"
    ;;
  install)
    left=$(held dpkg)
    if [ "$left" -gt 0 ]; then
      echo "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend."
      if [ "$left" -gt "$wait_for" ]; then
        sleep "$wait_for"
        echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
        exit 100
      fi
      sleep "$left"
    fi
    if [ "$(held archives)" -gt 0 ]; then
      echo "E: Could not get lock /var/cache/apt/archives/lock. It is held by process 4321 (apt-get)" >&2
      echo "E: Unable to lock directory /var/cache/apt/archives/" >&2
      exit 100
    fi
    fail_once dpkg-failures "E: Sub-process /usr/bin/dpkg returned an error code (1)"
    touch "$APT_TEST/installed"
    ;;
esac
APT
# A fake dpkg on an amd64 machine with i386 added; it cannot list the
# architectures added if $APT_TEST/dpkg-broken is there.
cat >"$scratch/bin/dpkg" <<'DPKG'
#!/bin/sh
echo "dpkg $*" >>"$APT_TEST/calls"
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) [ ! -e "$APT_TEST/dpkg-broken" ] || exit 2; echo i386 ;;
  --add-architecture) ;;
  *) exit 2 ;;
esac
DPKG
cat >"$scratch/bin/sudo" <<'SUDO'
#!/bin/sh
exec "$@"
SUDO
cat >"$scratch/bin/date" <<'DATE'
#!/bin/sh
[ "$*" = +%s ] || exit 2
cat "$APT_TEST/clock"
DATE
cat >"$scratch/bin/sleep" <<'SLEEP'
#!/bin/sh
echo $(($(cat "$APT_TEST/clock") + $1)) >"$APT_TEST/clock"
SLEEP
chmod +x "$scratch/bin/apt-get" "$scratch/bin/dpkg" "$scratch/bin/sudo" "$scratch/bin/date" "$scratch/bin/sleep"

failures=0
cases=0

# fail CASE MESSAGE: records a failure of CASE.
fail() {
  echo "FAILED: $1: $2"
  failures=$((failures + 1))
}

# check_case CASE WAIT MACHINE STATUS INSTALLS MESSAGE [PACKAGE]:
# install_needed for PACKAGE (by default one of this machine's
# architecture), with APT_LOCK_WAIT=WAIT, on a machine set by MACHINE
# (NAME=VALUE ...: dpkg, lists, archives = seconds for which another apt
# holds that lock; update-failures, dpkg-failures = how many runs fail;
# dpkg-broken=1), must end with status 0 (STATUS ok) or another (fail),
# having run apt-get install INSTALLS times, and print MESSAGE (if not
# empty).
check_case() {
  local case=$1 wait=$2 machine=$3 want=$4 want_installs=$5 message=$6
  local package=${7:-wordfilter-test-package} folder status=0 setting installs adds want_adds
  folder=$scratch/$((++cases))
  mkdir "$folder"
  echo 1000000 >"$folder/clock"
  for setting in $machine; do
    case ${setting%%=*} in
      dpkg | lists | archives) echo $((1000000 + ${setting#*=})) >"$folder/${setting%%=*}" ;;
      *) echo "${setting#*=}" >"$folder/${setting%%=*}" ;;
    esac
  done
  touch "$folder/calls"
  # shellcheck disable=SC2016 # expanded by the inner shell
  APT_TEST=$folder APT_LOCK_WAIT=$wait PACKAGE=$package \
    PATH="$scratch/bin:$PATH" HELPERS=$helpers bash -c 'set -euo pipefail
      . "$HELPERS"
      need "$PACKAGE" /nonexistent/wordfilter-test-file
      install_needed' >"$folder/log" 2>&1 || status=$?
  if [ "$want" = ok ]; then
    [ "$status" -eq 0 ] || fail "$case" "install_needed failed with status $status"
    [ -f "$folder/installed" ] || fail "$case" "nothing was installed"
  else
    [ "$status" -ne 0 ] || fail "$case" "install_needed ended with status 0"
    [ ! -f "$folder/installed" ] || fail "$case" "the package was installed"
  fi
  installs=$(grep -cE '(^| )install( |$)' "$folder/calls" || true)
  [ "$installs" -eq "$want_installs" ] ||
    fail "$case" "apt-get install ran $installs times, expected $want_installs"
  # An architecture is added only when dpkg has said that it is missing.
  case $package in
    *:arm64) want_adds=$([ -e "$folder/dpkg-broken" ] && echo 0 || echo 1) ;;
    *) want_adds=0 ;;
  esac
  adds=$(grep -c '^dpkg --add-architecture' "$folder/calls" || true)
  [ "$adds" -eq "$want_adds" ] ||
    fail "$case" "dpkg --add-architecture ran $adds times, expected $want_adds"
  [ -z "$message" ] || grep -qF -- "$message" "$folder/log" ||
    fail "$case" "no message \"$message\""
  echo "$case: status $status"
  sed 's/^/  /' "$folder/log" "$folder/calls"
}

check_case "a machine where no other apt runs" 600 "" ok 1 ""
check_case "dpkg's lock held for 60 s: apt-get waits" 600 "dpkg=60" ok 1 ""
check_case "the lists' lock held for 60 s" 600 "lists=60" ok 1 \
  "ci: apt-get update: /var/lib/apt/lists/lock is held by another process; trying again in 5 s"
check_case "the downloads' lock held for 60 s" 600 "archives=60" ok 13 \
  "ci: apt-get install: /var/cache/apt/archives/lock is held by another process; trying again in 5 s"
check_case "dpkg's lock held past the wait" 600 "dpkg=700" fail 1 \
  "ci: apt-get install: /var/lib/dpkg/lock-frontend is still held by another process after 600 s"
check_case "dpkg's lock held past a shorter wait" 30 "dpkg=60" fail 1 \
  "ci: apt-get install: /var/lib/dpkg/lock-frontend is still held by another process after 30 s"
check_case "the lists' lock held past the wait" 30 "lists=700" fail 0 \
  "ci: apt-get update: /var/lib/apt/lists/lock is still held by another process after 30 s"
check_case "the downloads' lock held past the wait" 30 "archives=700" fail 7 \
  "ci: apt-get install: /var/cache/apt/archives/lock is still held by another process after 30 s"
check_case "apt-get update fails twice" 600 "update-failures=2" ok 1 \
  "ci: apt-get update failed; trying again in 15 s"
check_case "apt-get update fails three times" 600 "update-failures=3" fail 0 \
  "ci: apt-get update failed 3 times"
check_case "dpkg fails: never run again" 600 "dpkg-failures=1" fail 1 \
  "E: Sub-process /usr/bin/dpkg returned an error code (1)"
check_case "a package of an architecture added before" 600 "" ok 1 "" wordfilter-test-package:i386
check_case "a package of an architecture to add" 600 "" ok 1 "" wordfilter-test-package:arm64
check_case "dpkg cannot list the architectures added" 600 "dpkg-broken=1" fail 0 "" \
  wordfilter-test-package:arm64

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all $cases cases passed"
