#!/usr/bin/env bash
# Mutation testing of src/: .ci/mutate.py seeds one small change at a time
# into the program's sources (a flipped comparison, a moved bound, && for
# ||, a constant one off, a dropped !, a deleted statement, true for false,
# a swapped return value), rebuilds build/mutation with the release
# preset's settings and runs the tests that exercise src/, stopping at the
# first failure; a change that hangs is killed and counts as caught. A
# change that every test passes must be listed, with the reason it cannot
# change what the program does, in .ci/mutation_harmless.txt (or, for an
# overrun of memory, be listed as one and caught by the suite built with
# the asan preset); the step fails on any other survivor, on a listed
# change the tests now catch, on a listed one that no longer exists and
# on a run that selects no change. Every change runs (12 to 13 minutes
# on two cores); --quick
# runs the changes to lines of src/ changed since the list's last commit,
# every listed change and a fixed-seed sample of the rest. The score comes
# last.
. "$(dirname "$0")/prelude.sh" || exit

need_test_build
need git git
install_needed

python3 .ci/mutate.py "$@"
