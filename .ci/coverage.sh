#!/usr/bin/env bash
# Line and branch coverage of src/ by the whole test suite: the coverage
# preset builds every test and the program with gcov instrumentation and
# no optimisation, runs them (the end-to-end table runs the program in
# folders of its own; its counts still land beside the objects here), and
# gcovr measures src/ alone. Anything below 100% of the lines or of the
# branches, or no branch measured at all, fails this step. The figures
# come last. gcovr writes its reports under build/coverage, never to a
# device (gcovr 5.2 replaces an output file, a device too, as root).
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
summary=build/coverage/summary.json
# --exclude-throw-branches: gcc gives each call that may throw a branch to
# its exception path, which only a failing allocation or library call
# would take (24 such branches in src/, none taken); the program's own
# decisions are the other branches, and every one must be taken. gcovr's
# --exclude-unreachable-branches, a guess that drops the branches of lines
# without code of their own (a lone brace), drops none here: not given.
gcovr --root . --filter 'src/' --exclude-throw-branches --json "$measured" build/coverage
echo "-- lines of src/ not run"
gcovr --add-tracefile "$measured" --txt
echo "-- branches of src/ not taken"
gcovr --add-tracefile "$measured" --txt --branches
echo "-- coverage of src/"
status=0
gcovr --add-tracefile "$measured" --json-summary "$summary" --print-summary \
  --fail-under-line 100 --fail-under-branch 100 || status=$?
# gcovr counts no branch at all as 100% of them.
python3 - "$summary" <<'CHECK' || status=1
import json, sys
with open(sys.argv[1], encoding="utf-8") as summary:
    branches = json.load(summary)["branch_total"]
if branches == 0:
    sys.exit("coverage: no branch of src/ was measured")
CHECK
exit "$status"
