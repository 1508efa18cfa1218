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

# install_needed installs every package that need found missing, if any,
# and returns non-zero if it could not.
install_needed() {
  [ ${#needed[@]} -gt 0 ] || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${needed[*]}"
  export DEBIAN_FRONTEND=noninteractive
  local package arch
  for package in "${needed[@]}"; do
    [[ $package == *:* ]] || continue
    arch=${package##*:}
    [ "$arch" != "$(dpkg --print-architecture)" ] || continue
    dpkg --print-foreign-architectures | grep -qx "$arch" ||
      "${sudo[@]}" dpkg --add-architecture "$arch" || return 1
  done
  timeout 600 "${sudo[@]}" apt-get update -q || return 1
  timeout 1800 "${sudo[@]}" apt-get install -y -q "${needed[@]}" || return 1
  needed=()
}
