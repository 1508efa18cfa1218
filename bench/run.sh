#!/usr/bin/env bash
# The benchmark in one command, from the top of the repository:
#
#   bash bench/run.sh
#
# It installs what a Debian machine lacks, builds the release program and
# the benchmark (preset "bench", in build/bench), and runs bench/run.py,
# which prints the matcher's cost by word length and the table of the
# whole process against the floor and the alternatives.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v gcc >/dev/null || need+=(gcc)
command -v python3 >/dev/null || need+=(python3)
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v valgrind >/dev/null || need+=(valgrind)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${need[@]}"
fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j2 >/dev/null
exec python3 bench/run.py build/bench "$@"
