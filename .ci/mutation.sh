#!/usr/bin/env bash
# Mutation testing of src/: .ci/mutate.py seeds one small change at a time
# into the program's sources (a flipped comparison, a moved bound, && for
# ||, a constant one off, a dropped !, a deleted statement, true for false,
# a swapped return value) and runs the tests that exercise src/, stopping
# at the first failure; a change that hangs is killed and counts as
# caught. The changes are made in a copy of the working tree in
# build/mutation/tree, built from the release preset's settings with
# warnings allowed: the working tree is only read. A change that every
# test passes must be listed, with the reason it cannot change what the
# program does, in .ci/mutation_harmless.txt (or, for an overrun of
# memory, be listed as one and caught by the suite built with the asan
# preset); the step fails on any other survivor, on a listed change the
# tests now catch, on a listed one that no longer exists, on a run that
# selects no change, on a build that fails or times out for any other
# reason than a compiler error in the changed file, and (under CI) on a
# skipped test. Every change runs; the score comes last.
. "$(dirname "$0")/prelude.sh" || exit

need_test_build
need git git
install_needed

python3 .ci/mutate.py "$@"
