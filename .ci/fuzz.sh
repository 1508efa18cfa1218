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
install_needed
# libFuzzer comes with clang's runtime, in the package of clang's major
# version; the compiler names the file, with its architecture or in a
# folder of its target, the way it names its builtins library.
builtins=$(clang++ --rtlib=compiler-rt -print-libgcc-file-name)
name=${builtins##*/}
need "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev" "${builtins%/*}/${name/builtins/fuzzer}"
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

# Half the checks are about the file path, and refill earns its keep only
# when a job goes on past a read, and past the reader's 64 KiB buffer.
# Every input of the run (those it kept and the seeds it started from) is
# replayed, and the target shows for each what the reader took from its
# descriptor; unless some input was read in two pieces or more, and some
# across 64 KiB, the file path did not cut the jobs as their read plans
# say (a fault of fuzz/file_read_check.cpp), and the run proved nothing
# about refill.
replay=$(WORDFILTER_FUZZ_READS=1 build/fuzz/fuzz/wordfilter_fuzz -runs=0 \
  "$work" fuzz/corpus tests/fuzz/regressions 2>&1) || {
  echo "fuzz: replaying the inputs of the run failed:"
  echo "$replay"
  exit 1
}
# Not a process substitution: a failure of awk must fail the step.
stats=$(awk '
  /^wordfilter reads: [0-9]+ pieces, [0-9]+ bytes$/ {
    inputs++
    if ($3 > reads) reads = $3
    if ($5 > bytes) bytes = $5
  }
  END { print inputs + 0, reads + 0, bytes + 0 }' <<<"$replay")
read -r inputs most_reads most_bytes <<<"$stats"
echo "fuzz: $inputs inputs replayed; the most read through the file path: $most_reads pieces, $most_bytes bytes"
if [ "$most_reads" -lt 2 ]; then
  echo "fuzz: no input was read through the file path in two pieces or more"
  exit 1
fi
if [ "$most_bytes" -le 65536 ]; then
  echo "fuzz: no input was read through the file path across 64 KiB"
  exit 1
fi
