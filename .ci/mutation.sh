#!/usr/bin/env bash
# Mutation testing of src/: .ci/mutate.py seeds one small change at a time
# into the program's sources (a flipped comparison, a moved bound, && for
# ||, a constant one off, a dropped !, a deleted statement, true for false,
# a swapped return value), rebuilds build/mutation with the release
# preset's settings and runs the tests that exercise src/, stopping at the
# first failure. A change that every test passes must be listed, with
# the reason it cannot change what the program does, in
# .ci/mutation_harmless.txt; the step fails on any other survivor, on a
# listed change the tests now catch and on a listed one that no longer
# exists. By default it runs every change to the lines of src/ changed
# since the list's last commit, every listed change and a fixed sample of
# the rest; MUTATION_ALL=1 (or --all) runs every change. The score comes
# last.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
need_test_build
need git git
install_needed

python3 .ci/mutate.py "$@"
