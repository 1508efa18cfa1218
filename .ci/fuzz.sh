#!/usr/bin/env bash
# A bounded libFuzzer run over whole jobs, from the seed corpus and
# tests/fuzz/regressions alone: the inputs the run makes are kept in a
# scratch folder, removed at its end, so what it finds reaches the next run
# only once added to tests/fuzz/regressions. Any crash, sanitizer report,
# broken job invariant, hang or leak fails this step; the input that did it
# is kept under build/fuzz/findings and shown in the log, to be added to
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
# when a job goes on past a read, and past the reader's buffer. The inputs
# that this run made and kept (in "$work"; the seeds and regressions it
# started from are not among them) are replayed, and the target shows for
# each what the reader took from its descriptor and the buffer's size.
# Unless some input of the run's own was read in two pieces or more, and
# some past the buffer, the file path did not cut the jobs as their read
# plans say (a fault of fuzz/file_read_check.cpp), or the run made no
# such job, and it proved nothing about refill.
made=("$work"/*)
if [ ${#made[@]} -eq 0 ]; then
  echo "fuzz: the run kept no input of its own"
  exit 1
fi
replay=$(WORDFILTER_FUZZ_READS=1 build/fuzz/fuzz/wordfilter_fuzz -runs=0 "$work" 2>&1) || {
  echo "fuzz: replaying the inputs of the run failed:"
  echo "$replay"
  exit 1
}
# Not a process substitution: a failure of awk must fail the step.
stats=$(awk '
  /^wordfilter reads: [0-9]+ pieces, [0-9]+ bytes, buffer [0-9]+ bytes$/ {
    inputs++
    if ($3 > reads) reads = $3
    if ($5 > $8) across++
    buffer = $8
  }
  END { print inputs + 0, reads + 0, across + 0, buffer + 0 }' <<<"$replay")
read -r inputs most_reads across buffer <<<"$stats"
echo "fuzz: ${#made[@]} inputs kept by the run, $inputs replayed; the most pieces read through" \
  "the file path: $most_reads; inputs read past the $buffer-byte buffer: $across"
# libFuzzer also runs an empty input of its own, so the replay may show
# one more than the run kept, never fewer.
if [ "$inputs" -lt ${#made[@]} ]; then
  echo "fuzz: the replay showed what was read of $inputs inputs, not of all ${#made[@]}"
  exit 1
fi
if [ "$most_reads" -lt 2 ]; then
  echo "fuzz: no input of the run was read through the file path in two pieces or more"
  exit 1
fi
if [ "$across" -eq 0 ]; then
  echo "fuzz: no input of the run was read through the file path past the reader's buffer"
  exit 1
fi
