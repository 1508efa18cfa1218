#!/usr/bin/env bash
# Line and branch coverage of src/ by the whole test suite: the coverage
# preset builds every test and the program with gcov instrumentation and
# no optimisation, runs them (the end-to-end table runs the program in
# folders of its own; its counts still land beside the objects here), and
# gcovr measures src/ alone. The branches that the compiler makes for
# exceptions are left out, and so is what the source marks as unreachable,
# each mark with its reason. Anything below 100% of the lines or of the
# branches fails this step. The figures come last.
. "$(dirname "$0")/prelude.sh" || exit

need_test_build
need gcovr gcovr
install_needed

# Counts left by an earlier run would cover what this one misses (and the
# build runs the test programs to list their tests).
cmake --preset coverage
find build/coverage -name '*.gcda' -delete
cmake --build --preset coverage -j2
find build/coverage -name '*.gcda' -delete
ctest --preset coverage

measured=build/coverage/coverage.json
gcovr --root . --filter 'src/' --exclude-throw-branches --exclude-unreachable-branches \
  --json "$measured" build/coverage
echo "-- lines of src/ not run"
gcovr --add-tracefile "$measured" --txt
echo "-- branches of src/ not taken"
gcovr --add-tracefile "$measured" --txt --branches
status=0
gcovr --add-tracefile "$measured" --txt /dev/null --fail-under-line 100 --fail-under-branch 100 ||
  status=$?
echo "-- coverage of src/"
gcovr --add-tracefile "$measured" --txt /dev/null --print-summary
exit "$status"
