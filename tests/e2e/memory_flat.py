#!/usr/bin/env python3
"""Checks that wordfilter reads what its job needs and no more, and that
its memory stays flat however large Input.txt is: many megabytes of
whitespace before the words are read through the fixed buffer, and
hundreds of megabytes after the last word are never read (a sparse file,
so that the test writes little). That nothing after the last word is read
or waited for is shown with an Input.txt that is a pipe: one that gives
tokens without end after the job, and one that gives the job and then
stays open without a byte more. The program must finish all the same,
with the exact report, long before either pipe would close.

usage: memory_flat.py PEAK_RSS PROGRAM

PEAK_RSS is the small launcher built from peak_rss.cpp: it forks the
program from a process far smaller than this interpreter, so that the peak
resident size it reports is the program's own. The jobs are made in a
temporary folder at test time and removed afterwards.
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

MIB = 1 << 20
LEAD_MIB = 16    # whitespace before the words: read in full, a buffer at a time
TAIL_MIB = 300   # a hole after the last word: never read past its first buffer
RSS_MARGIN_KIB = 2048  # far below LEAD_MIB: a program that kept it would show

JOB_HEAD = b"a*c\n3\n"
JOB_WORDS = b"abc xyz ac\n"
REPORT = b"2\r\nabc\r\nac\r\n"


def write_repeated(f, unit, mib):
    chunk = (unit * (MIB // len(unit) + 1))[:MIB]
    for _ in range(mib):
        f.write(chunk)


def make_job(folder, lead_mib=0, tail_mib=0):
    """Writes Input.txt; a tail after the words is a hole of NUL bytes, which
    takes no room on disk and would read as one huge token."""
    with open(os.path.join(folder, "Input.txt"), "wb") as f:
        f.write(JOB_HEAD)
        write_repeated(f, b" \t\r\n\v\f", lead_mib)
        f.write(JOB_WORDS)
        if tail_mib:
            f.truncate(f.tell() + tail_mib * MIB)


def measure(launcher, program, folder, timeout=120):
    """Runs program in folder; returns (peak resident KiB, seconds)."""
    start = time.monotonic()
    out = subprocess.run([launcher, folder, program], check=True, capture_output=True,
                         text=True, timeout=timeout).stdout
    elapsed = time.monotonic() - start
    status, rss = out.split()
    with open(os.path.join(folder, "Output.txt"), "rb") as f:
        report = f.read()
    if int(status) != 0 or report != REPORT:
        raise AssertionError(f"exit status {status}, Output.txt {report!r}")
    return int(rss), float(elapsed)


TAIL_SECONDS = 10  # how long the endless tail goes on before it gives up


def feed_without_end(path, outcome):
    """Writes the job to the pipe at path, then tokens until the reader
    goes away or TAIL_SECONDS pass; records in outcome which came first."""
    deadline = time.monotonic() + TAIL_SECONDS
    with open(path, "wb") as pipe:
        try:
            pipe.write(JOB_HEAD + JOB_WORDS)
            while time.monotonic() < deadline:
                pipe.write(b"unread words " * 5000)
            outcome["reader_left"] = False
        except BrokenPipeError:
            outcome["reader_left"] = True


def finishes_before_an_endless_tail(launcher, program, folder):
    """Runs program on a job followed by tokens that go on until the program
    leaves or the feeder gives up; returns whether the program left first."""
    path = os.path.join(folder, "Input.txt")
    os.mkfifo(path)
    outcome = {}
    feeder = threading.Thread(target=feed_without_end, args=(path, outcome), daemon=True)
    feeder.start()
    measure(launcher, program, folder)
    feeder.join(timeout=TAIL_SECONDS + 30)
    return outcome.get("reader_left", False)


def hold_open(path, done):
    """Writes the job to the pipe at path, then keeps the pipe open without
    writing until done is set or TAIL_SECONDS pass."""
    with open(path, "wb") as pipe:
        pipe.write(JOB_HEAD + JOB_WORDS)
        pipe.flush()
        done.wait(TAIL_SECONDS)


def finishes_while_the_pipe_stays_open(launcher, program, folder):
    """Runs program on a job from a pipe that stays open after it; returns
    the seconds the program took."""
    path = os.path.join(folder, "Input.txt")
    os.mkfifo(path)
    done = threading.Event()
    writer = threading.Thread(target=hold_open, args=(path, done), daemon=True)
    writer.start()
    try:
        _, elapsed = measure(launcher, program, folder, timeout=TAIL_SECONDS + 30)
    finally:
        done.set()
        writer.join(timeout=TAIL_SECONDS + 30)
        os.remove(path)
    return elapsed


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
        if not finishes_before_an_endless_tail(launcher, program, folder):
            failures.append("a job followed by tokens without end did not finish: "
                            "the program reads past its last word")
        os.remove(os.path.join(folder, "Input.txt"))
        open_time = finishes_while_the_pipe_stays_open(launcher, program, folder)
        if open_time > TAIL_SECONDS / 2:
            failures.append(f"a job from a pipe held open took {open_time:.1f} s: "
                            "the program waited for bytes after its last word")
    print(f"small job: {small_rss} KiB")
    print(f"{LEAD_MIB} MiB of whitespace before the words: {lead_rss} KiB, {lead_time:.3f} s")
    print(f"{TAIL_MIB} MiB after the last word: {tail_rss} KiB, {tail_time:.3f} s")
    print(f"a pipe held open after the job: {open_time:.3f} s")
    for name, rss in (("whitespace", lead_rss), ("tail", tail_rss)):
        if rss > small_rss + RSS_MARGIN_KIB:
            failures.append(f"{name} job peaked at {rss} KiB, the small job at {small_rss} KiB")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
