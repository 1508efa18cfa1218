#!/usr/bin/env python3
"""Checks the program's own work on the benchmark's worst-case job against
a budget of instructions.

usage: cost.py BUILD_DIR BUDGET

BUILD_DIR holds the release program and the static floor (the "cost" or
"bench" preset). The program's own work is callgrind's count for the
program minus the static floor's, both run in the same folder and
environment: the start of a static program and the scan of the
environment cancel out, and what is left is reading the job, deciding the
words and writing the report.

The last line holds both counts, the difference and the budget. The exit
status is 1 if the difference is over BUDGET.
"""
import argparse
import sys
from pathlib import Path

from run import contenders, instructions, make_job

FLOOR = "floor, static"
PROGRAM = "wordfilter (release preset)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("budget", type=int)
    args = parser.parse_args()
    programs = dict(contenders(args.build.resolve()))
    job = make_job(args.build.resolve())
    floor = instructions(job, programs[FLOOR])
    program = instructions(job, programs[PROGRAM])
    work = program - floor
    verdict = "within budget" if work <= args.budget else "OVER BUDGET"
    print(f"cost: wordfilter {program:,} - floor {floor:,} = {work:,} instructions; "
          f"budget {args.budget:,}: {verdict}")
    return 0 if work <= args.budget else 1


if __name__ == "__main__":
    sys.exit(main())
