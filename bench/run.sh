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

. .ci/install.sh
need cmake cmake
need g++ g++
need gcc gcc
need python3 python3
need hyperfine hyperfine
need valgrind valgrind
need libbenchmark-dev /usr/include/benchmark/benchmark.h
install_needed

cmake --preset bench >/dev/null
cmake --build --preset bench -j2 >/dev/null
exec python3 bench/run.py build/bench "$@"
