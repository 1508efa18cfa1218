#!/usr/bin/env bash
# A bounded libFuzzer run over whole jobs, from the seed corpus and every
# input found before. Any crash, sanitizer report, broken job invariant,
# hang or leak fails this step; the input that did it is kept under
# build/fuzz/findings and shown in the log, to be added to
# tests/fuzz/regressions with its fix.
. "$(dirname "$0")/prelude.sh" || exit

seconds=${FUZZ_SECONDS:-90}

need cmake cmake
need clang clang++
need libclang-rt-14-dev "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a"
install_needed

cmake --preset fuzz
cmake --build --preset fuzz -j2

findings=build/fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$findings"
mkdir -p "$findings"

status=0
build/fuzz/fuzz/wordfilter_fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -dict=fuzz/wordfilter.dict -artifact_prefix="$findings/" \
  "$work" fuzz/corpus tests/fuzz/regressions || status=$?

shopt -s nullglob dotglob
found=("$findings"/*)
if [ "$status" -ne 0 ] || [ ${#found[@]} -gt 0 ]; then
  echo "fuzz: finding (exit status $status); the inputs, in base64:"
  for input in "${found[@]}"; do
    echo "== $input"
    base64 "$input"
  done
  exit 1
fi

# Half the checks are about the file path: the inputs the run kept must
# make refill read from a descriptor (read_some, which a job in memory
# never calls), or the run proved nothing about it.
coverage=$(build/fuzz/fuzz/wordfilter_fuzz -runs=0 -print_coverage=1 "$work" 2>&1) || {
  echo "fuzz: replaying the kept inputs failed:"
  echo "$coverage"
  exit 1
}
if ! grep -q '^COVERED_FUNC: .* wordfilter::read_some(' <<<"$coverage"; then
  echo "fuzz: no input made refill read from a descriptor"
  exit 1
fi
echo "fuzz: $(grep '^COVERED_FUNC: .* wordfilter::read_some(' <<<"$coverage")"
