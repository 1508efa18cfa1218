#!/usr/bin/env bash
# The whole test suite (unit tests, end-to-end table, memory test) built
# with AddressSanitizer and UndefinedBehaviorSanitizer. Any finding aborts
# the test that made it, and so fails this step.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

cmake --preset asan
cmake --build --preset asan -j2
ctest --preset asan
