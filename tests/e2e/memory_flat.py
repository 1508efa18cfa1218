#!/usr/bin/env python3
"""Checks that wordfilter's memory stays flat however large Input.txt is,
and that it stops reading once its job is in. Many megabytes of
whitespace before the words, and hundreds of megabytes after the last
word (a sparse file, so that the test writes little), leave the peak
resident size where a small job's is: a program that kept what it read
would show. How much of that tail is read, the peak cannot tell, and
this test does not say. An Input.txt that is a pipe giving tokens without
end after the job shows that the program does not read on to the end of
its input, and one that gives the job and then stays open without a byte
more shows that it makes no read once the byte that ends its last word is
in: such a read would wait forever. Neither pipe closes while the program
runs, so a program that reads on or waits is stopped after a generous
deadline and fails, saying so. No verdict rests on how long a run took.

usage: memory_flat.py PEAK_RSS PROGRAM

PEAK_RSS is the small launcher built from peak_rss.cpp: it forks the
program from a process far smaller than this interpreter, so that the peak
resident size it reports is the program's own. The jobs are made in a
temporary folder at test time and removed afterwards.
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

MIB = 1 << 20
LEAD_MIB = 16    # whitespace before the words: read in full, a buffer at a time
TAIL_MIB = 300   # a hole after the last word: memory must not grow with it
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


class Failure(Exception):
    """A check that failed, with what it shows about the program."""


RUN_DEADLINE = 120  # seconds; a run this long has failed, whatever it does


def measure(launcher, program, folder, what, hang_means="it hangs"):
    """Runs program in folder; returns (peak resident KiB, seconds). A run
    that has not finished by RUN_DEADLINE is stopped and fails, saying what
    that means for the job what."""
    start = time.monotonic()
    # A group of its own, so that a run past the deadline is stopped
    # whole: the launcher and the program it forked.
    with subprocess.Popen([launcher, folder, program], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, start_new_session=True) as run:
        try:
            out, err = run.communicate(timeout=RUN_DEADLINE)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            run.communicate()
            raise Failure(f"{what}: the program had not finished after {RUN_DEADLINE} s: "
                          f"{hang_means}") from None
    elapsed = time.monotonic() - start
    if run.returncode != 0:
        raise Failure(f"{what}: the launcher failed ({run.returncode}): {err.strip()}")
    status, rss = out.split()
    with open(os.path.join(folder, "Output.txt"), "rb") as f:
        report = f.read()
    if int(status) != 0 or report != REPORT:
        raise Failure(f"{what}: exit status {status}, Output.txt {report!r}")
    return int(rss), float(elapsed)


def feed_without_end(path, outcome):
    """Writes the job to the pipe at path, then tokens for as long as the
    pipe has a reader; records in outcome that the reader went away."""
    with open(path, "wb", buffering=0) as pipe:
        try:
            pipe.write(JOB_HEAD + JOB_WORDS)
            while True:
                pipe.write(b"unread words " * 5000)
        except BrokenPipeError:
            outcome["reader_left"] = True


def hold_open(path, outcome):
    """Writes the job to the pipe at path in one piece, then keeps the pipe
    open without writing until outcome["done"] is set, which run_on_pipe
    does once the program has finished or been killed."""
    with open(path, "wb", buffering=0) as pipe:
        try:
            pipe.write(JOB_HEAD + JOB_WORDS)
        except BrokenPipeError:
            return
        outcome["done"].wait()


def run_on_pipe(launcher, program, folder, writer_body, what):
    """Runs program on Input.txt made a pipe that a thread running
    writer_body(path, outcome) writes; returns outcome once the run and
    the writer are over."""
    path = os.path.join(folder, "Input.txt")
    os.mkfifo(path)
    outcome = {"done": threading.Event()}
    writer = threading.Thread(target=writer_body, args=(path, outcome), daemon=True)
    writer.start()
    try:
        measure(launcher, program, folder, what,
                "it reads or waits for bytes after the one that ends its last word")
    finally:
        outcome["done"].set()
        # A writer still waiting for a reader to open the pipe gets one,
        # which goes at once: its writes then meet a broken pipe.
        if writer.is_alive():
            os.close(os.open(path, os.O_RDONLY | os.O_NONBLOCK))
        writer.join(timeout=RUN_DEADLINE)
        os.remove(path)
    if writer.is_alive():
        raise Failure(f"{what}: the writer of the pipe had not finished "
                      f"{RUN_DEADLINE} s after the program")
    return outcome


def finishes_before_an_endless_tail(launcher, program, folder):
    """The program finishes on a job followed by tokens without end, with
    the exact report: it never reads up to an end of the file."""
    what = "a job followed by tokens without end"
    outcome = run_on_pipe(launcher, program, folder, feed_without_end, what)
    if not outcome.get("reader_left"):
        raise Failure(f"{what}: the writer of the pipe stopped before the program left it")


def finishes_while_the_pipe_stays_open(launcher, program, folder):
    """The program finishes on a job whose pipe stays open after the byte
    that ends its last word: it never waits for a byte more."""
    run_on_pipe(launcher, program, folder, hold_open, "a job from a pipe held open")


def main():
    launcher, program = (os.path.abspath(arg) for arg in sys.argv[1:3])
    failures = []
    with tempfile.TemporaryDirectory(prefix="wordfilter-memory-") as folder:
        try:
            make_job(folder)
            small_rss, _ = measure(launcher, program, folder, "a small job")
            make_job(folder, lead_mib=LEAD_MIB)
            lead_rss, lead_time = measure(launcher, program, folder,
                                          f"{LEAD_MIB} MiB of whitespace before the words")
            make_job(folder, tail_mib=TAIL_MIB)
            tail_rss, tail_time = measure(launcher, program, folder,
                                          f"{TAIL_MIB} MiB after the last word")
            os.remove(os.path.join(folder, "Input.txt"))
        except Failure as failure:
            print(f"FAIL {failure}")
            return 1
        for check in (finishes_before_an_endless_tail, finishes_while_the_pipe_stays_open):
            try:
                check(launcher, program, folder)
            except Failure as failure:
                failures.append(str(failure))
    print(f"small job: {small_rss} KiB")
    print(f"{LEAD_MIB} MiB of whitespace before the words: {lead_rss} KiB, {lead_time:.3f} s")
    print(f"{TAIL_MIB} MiB after the last word: {tail_rss} KiB, {tail_time:.3f} s")
    for name, rss in (("whitespace", lead_rss), ("tail", tail_rss)):
        if rss > small_rss + RSS_MARGIN_KIB:
            failures.append(f"{name} job peaked at {rss} KiB, the small job at {small_rss} KiB")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
