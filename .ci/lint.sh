#!/usr/bin/env bash
# Static checks: clang-format, clang-tidy (.clang-tidy) and cppcheck over
# the program, its tests and the fuzzer, and shellcheck over every bash
# script. Any warning fails this step.
. "$(dirname "$0")/prelude.sh" || exit

need_test_build
need git git
need clang-format clang-format
need clang-tidy clang-tidy
need cppcheck cppcheck
need shellcheck shellcheck
install_needed

# tracked PATTERN...: the files git tracks that match, one a line. A
# failure of git must fail the step, and no file at all would leave the
# checks below nothing to check (clang-format would read standard input).
tracked() {
  local files
  files=$(git ls-files -- "$@") || return 1
  if [ -z "$files" ]; then
    echo "lint: git tracks no file matching $*" >&2
    return 1
  fi
  printf '%s\n' "$files"
}

# Not a process substitution: its status would be lost.
sources_text=$(tracked 'src/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp')
headers_text=$(tracked 'src/*.h' 'fuzz/*.h' 'tests/*.h')
mapfile -t sources <<<"$sources_text"
mapfile -t headers <<<"$headers_text"

echo "-- clang-format"
clang-format --dry-run --Werror "${sources[@]}" "${headers[@]}"

echo "-- clang-tidy"
# The asan preset writes compile_commands.json; configuring is enough.
cmake --preset asan >/dev/null
# clang-tidy counts the warnings it suppressed in each file on standard
# error ("N warnings generated."); only findings are worth showing.
tidy_status=0
clang-tidy -p build/asan --quiet "${sources[@]}" 2> >(grep -Ev '^[0-9]+ warnings? generated\.$' >&2) ||
  tidy_status=$?
wait
[ "$tidy_status" -eq 0 ] || exit "$tidy_status"

echo "-- cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++17 --language=c++ \
  --library=googletest --library=posix --inline-suppr --error-exitcode=1 --quiet \
  --suppress=missingIncludeSystem -I src -I fuzz -I tests src fuzz tests

echo "-- shellcheck"
# The bash scripts git tracks: those named *.sh (a sourced one has no #!
# line) and those whose #! line names bash. Each source line is followed
# from the folder of the script that holds it or from the top (.shellcheckrc).
files_text=$(tracked '*')
scripts=()
while IFS= read -r file; do
  first=
  [ ! -f "$file" ] || IFS= read -r first <"$file" || true
  if [[ $file == *.sh || $first == '#!'*bash* ]]; then
    scripts+=("$file")
  fi
done <<<"$files_text"
echo "${#scripts[@]} scripts"
shellcheck "${scripts[@]}"

echo "lint: clean"
