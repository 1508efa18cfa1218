#!/usr/bin/env bash
# The whole test suite (unit tests, end-to-end table, memory test) built
# with AddressSanitizer and UndefinedBehaviorSanitizer. Any finding aborts
# the test that made it, and so fails this step.
. "$(dirname "$0")/prelude.sh" || exit

need_test_build
install_needed

cmake --preset asan
cmake --build --preset asan -j2
# The preset fails a run that finds no test, as every test preset does.
ctest --preset asan
