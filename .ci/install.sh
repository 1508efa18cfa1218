# Installs with apt-get the Debian packages that a step needs and this
# machine lacks. Every step has it through .ci/prelude.sh: name each
# package with what shows it is there (a command on PATH, or a file path,
# which may hold a glob), then install:
#
#   need cmake cmake
#   need libgtest-dev /usr/include/gtest/gtest.h
#   need libgtest-dev:arm64 /usr/lib/aarch64-linux-gnu/libgtest.a
#   install_needed
#
# A package of another architecture (PACKAGE:ARCH) has its architecture
# added to dpkg first.

needed=()

# need PACKAGE CHECK: PACKAGE is wanted unless CHECK is found.
need() {
  local package=$1 check=$2
  if [[ $check == /* ]]; then
    compgen -G "$check" >/dev/null && return 0
  else
    command -v "$check" >/dev/null && return 0
  fi
  needed+=("$package")
}

# need_test_build asks for what building and running the test suite takes.
need_test_build() {
  need cmake cmake
  need g++ g++
  need python3 python3
  need libgtest-dev /usr/include/gtest/gtest.h
  need_manual_tools
}

# need_manual_tools asks for the tools of the manual pages' tests, which
# every test preset runs: under CI they fail without both.
need_manual_tools() {
  need mandoc mandoc
  need man-db man
}

# How long, in seconds, apt-get waits in all for another apt or dpkg to
# let go of a lock it needs (APT_LOCK_WAIT in the environment): a
# machine's automatic updates may hold them for minutes.
apt_lock_wait=${APT_LOCK_WAIT:-600}

# The lock that apt_get last gave up waiting for, or empty.
apt_lock=

# apt_get [--limit SECONDS] ARGUMENT...: runs apt-get ARGUMENT..., as
# root (through sudo if need be), waiting its turn while another apt or
# dpkg holds a lock it needs (dpkg's, the lists' or the downloads'), for
# apt_lock_wait seconds in all; then fails, naming the lock (also in
# apt_lock). apt-get waits for dpkg's lock itself (DPkg::Lock::Timeout);
# on the others apt 2.6 fails at once, before dpkg runs, and is run again
# 5 s later. A failure that names no lock is returned as it is. --limit
# stops each run of apt-get after SECONDS (timeout): never give it to a
# command that runs dpkg, since a kill in the middle of an install leaves
# "dpkg was interrupted" for every later apt on the machine; a stalled
# download ends by apt's own time limits.
apt_get() {
  local limit=() sudo=() started left errors status
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [ "$1" = --limit ]; then
    limit=(timeout "$2")
    shift 2
  fi
  apt_lock=
  started=$(date +%s)
  while :; do
    left=$((apt_lock_wait - ($(date +%s) - started)))
    [ "$left" -gt 0 ] || left=0
    # Its messages are read below, so they are in English; what it
    # writes to standard output goes on as it comes.
    status=0
    { errors=$("${limit[@]}" "${sudo[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 1>&3 3>&-); } 3>&1 || status=$?
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
    [ "$status" -ne 0 ] || return 0
    apt_lock=$(sed -En '/^E: (Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock)/{
      s/^[^/]*(\/[^ ),]*[^ ),.]).*/\1/p
      q
    }' <<<"$errors")
    [ -n "$apt_lock" ] || return "$status"
    if [ $(($(date +%s) - started)) -ge "$apt_lock_wait" ]; then
      echo "ci: apt-get $1: $apt_lock is still held by another process after $apt_lock_wait s" >&2
      return "$status"
    fi
    echo "ci: apt-get $1: $apt_lock is held by another process; trying again in 5 s" >&2
    sleep 5
  done
}

# apt_update: apt-get update, tried three times in all, 15 s apart, unless
# it gave up waiting for a lock.
apt_update() {
  local try
  for try in 1 2 3; do
    apt_get --limit 600 update -q && return 0
    [ -z "$apt_lock" ] || return 1
    [ "$try" -lt 3 ] || break
    echo "ci: apt-get update failed; trying again in 15 s" >&2
    sleep 15
  done
  echo "ci: apt-get update failed 3 times" >&2
  return 1
}

# install_needed installs every package that need found missing, if any,
# and returns non-zero if it could not. It is never stopped while dpkg
# runs, and waits its turn while another apt runs (apt_get).
install_needed() {
  [ ${#needed[@]} -gt 0 ] || return 0
  local sudo=() package arch native foreign
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${needed[*]}"
  for package in "${needed[@]}"; do
    [[ $package == *:* ]] || continue
    arch=${package##*:}
    # Each read first, so that a dpkg that fails is not taken for an
    # architecture that is missing. dpkg 1.21 takes no lock to add one.
    native=$(dpkg --print-architecture) || return 1
    [ "$arch" != "$native" ] || continue
    foreign=$(dpkg --print-foreign-architectures) || return 1
    grep -qx "$arch" <<<"$foreign" ||
      "${sudo[@]}" dpkg --add-architecture "$arch" || return 1
  done
  apt_update || return 1
  apt_get install -y -q "${needed[@]}" || return 1
  needed=()
}
