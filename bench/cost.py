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

A count says nothing unless the run did the job, so each run under
callgrind must exit with status 0 and write exactly the right bytes: the
floor, the job's own bytes to Output.txt and standard output; the
program, the count and the words the job was built to have accepted
(bench/make_job.py), and on standard output the completion message after
them. The program's work must also be more than nothing.

The last line holds both counts, the difference and the budget. The exit
status is 1 if a run fails those checks or the difference is not above 0
or is over BUDGET.
"""
import argparse
import sys
from pathlib import Path

from make_job import job_bytes, kept_words
from run import callgrind, contenders, make_job

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "support"))
from wordfilter_support import MESSAGE, report  # noqa: E402

FLOOR = "floor, static"
PROGRAM = "wordfilter (release preset)"

def expected_reports():
    """What each run must write: (Output.txt, standard output)."""
    job = job_bytes()
    written = report(kept_words())
    return {FLOOR: (job, job), PROGRAM: (written, written + MESSAGE)}


def difference(what, got, wanted):
    """Where got, the bytes of what, first departs from wanted; None if it
    does not."""
    if got == wanted:
        return None
    if got is None:
        return f"{what} missing"
    at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b),
              min(len(got), len(wanted)))
    return (f"{what} holds {len(got)} bytes, expected {len(wanted)}; from byte {at}: "
            f"{got[at:at + 40]!r}, expected {wanted[at:at + 40]!r}")


def counted_run(job, name, command, expected):
    """Runs command in job under callgrind and returns its count of
    instructions, or exits if the run did not write exactly expected."""
    output = job / "Output.txt"
    output.unlink(missing_ok=True)
    done, count = callgrind(job, command)
    faults = []
    if done.returncode != 0:
        faults.append(f"exit status {done.returncode}")
    written = output.read_bytes() if output.is_file() else None
    faults += filter(None, [difference("Output.txt", written, expected[0]),
                            difference("standard output", done.stdout, expected[1])])
    if count is None:
        faults.append("callgrind printed no count")
    if faults:
        sys.exit(f"cost: {name} did not do the job: " + "; ".join(faults) + "\n"
                 + done.stderr.decode("utf-8", "replace"))
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("budget", type=int)
    args = parser.parse_args()
    programs = dict(contenders(args.build.resolve()))
    job = make_job(args.build.resolve())
    expected = expected_reports()
    floor = counted_run(job, FLOOR, programs[FLOOR], expected[FLOOR])
    program = counted_run(job, PROGRAM, programs[PROGRAM], expected[PROGRAM])
    work = program - floor
    ok = 0 < work <= args.budget
    if work <= 0:
        verdict = "NOT ABOVE THE FLOOR"
    else:
        verdict = "within budget" if ok else "OVER BUDGET"
    print(f"cost: wordfilter {program:,} - floor {floor:,} = {work:,} instructions; "
          f"budget {args.budget:,}: {verdict}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
