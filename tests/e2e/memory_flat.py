#!/usr/bin/env python3
"""Checks that wordfilter's memory stays flat however large Input.txt is:
many megabytes of whitespace before the words are read through the fixed
buffer, and hundreds of megabytes after the last word are never read.

usage: memory_flat.py PEAK_RSS PROGRAM

PEAK_RSS is the small launcher built from peak_rss.cpp: it forks the
program from a process far smaller than this interpreter, so that the peak
resident size it reports is the program's own. The big jobs are made in a
temporary folder at test time and removed afterwards.
"""
import os
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20
LEAD_MIB = 16    # whitespace before the words: read, byte by byte
TAIL_MIB = 300   # tokens after the last word: never read
RSS_MARGIN_KIB = 2048  # far below LEAD_MIB: a program that kept it would show

JOB_HEAD = b"a*c\n3\n"
JOB_WORDS = b"abc xyz ac\n"
REPORT = b"2\r\nabc\r\nac\r\n"

def write_repeated(f, unit, mib):
    chunk = (unit * (MIB // len(unit) + 1))[:MIB]
    for _ in range(mib):
        f.write(chunk)


def make_job(folder, lead_mib=0, tail_mib=0):
    with open(os.path.join(folder, "Input.txt"), "wb") as f:
        f.write(JOB_HEAD)
        write_repeated(f, b" \t\r\n\v\f", lead_mib)
        f.write(JOB_WORDS)
        write_repeated(f, b"unread words ", tail_mib)


def measure(launcher, program, folder):
    """Runs program in folder; returns (peak resident KiB, seconds)."""
    start = time.monotonic()
    out = subprocess.run([launcher, folder, program], check=True, capture_output=True,
                         text=True, timeout=120).stdout
    elapsed = time.monotonic() - start
    status, rss = out.split()
    with open(os.path.join(folder, "Output.txt"), "rb") as f:
        report = f.read()
    if int(status) != 0 or report != REPORT:
        raise AssertionError(f"exit status {status}, Output.txt {report!r}")
    return int(rss), float(elapsed)


def main():
    launcher, program = (os.path.abspath(arg) for arg in sys.argv[1:3])
    failures = []
    with tempfile.TemporaryDirectory(prefix="wordfilter-memory-") as folder:
        make_job(folder)
        small_rss, _ = measure(launcher, program, folder)
        make_job(folder, lead_mib=LEAD_MIB)
        lead_rss, lead_time = measure(launcher, program, folder)
        make_job(folder, tail_mib=TAIL_MIB)
        tail_rss, tail_time = measure(launcher, program, folder)
        os.remove(os.path.join(folder, "Input.txt"))
    print(f"small job: {small_rss} KiB")
    print(f"{LEAD_MIB} MiB of whitespace before the words: {lead_rss} KiB, {lead_time:.3f} s")
    print(f"{TAIL_MIB} MiB after the last word: {tail_rss} KiB, {tail_time:.3f} s")
    for name, rss in (("whitespace", lead_rss), ("tail", tail_rss)):
        if rss > small_rss + RSS_MARGIN_KIB:
            failures.append(f"{name} job peaked at {rss} KiB, the small job at {small_rss} KiB")
    # Reading the tail would take about TAIL_MIB / LEAD_MIB times as long
    # as reading the whitespace; a quarter of that leaves room for noise.
    limit = lead_time * TAIL_MIB / LEAD_MIB / 4
    if tail_time > limit:
        failures.append(f"tail job took {tail_time:.3f} s, over {limit:.3f} s: it reads the tail")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
