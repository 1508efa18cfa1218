#!/usr/bin/env bash
# Holds the cost of the program's own work. callgrind counts the
# instructions of the release program (static-pie, hardened, -O3) and of
# the floor (bench/floor.c), built and linked the same way, on the
# benchmark's worst-case job (bench/make_job.py), in the same folder and
# environment; each run must exit with status 0 and write exactly the
# right report, and the difference must be above 0 and within the budget
# below. The last line shows both counts, the difference and the budget.
. "$(dirname "$0")/prelude.sh" || exit

# The budget, in instructions: about 25% above the difference measured on
# 2026-12-13 (88,380 with valgrind 3.19, g++ 12.2, glibc 2.36), before
# the hardening, which brought it to about 93,900. Raise it only for work
# the program must newly do.
budget=112000

need cmake cmake
need g++ g++
need gcc gcc
need python3 python3
need valgrind valgrind
install_needed

timeout 600 cmake --preset cost >/dev/null
timeout 900 cmake --build --preset cost -j2
timeout 300 python3 bench/cost.py build/cost "$budget" </dev/null
