#!/usr/bin/env python3
"""Checks that wordfilter holds one file at a time: under a limit of four
descriptors (standard input, output and error, and one more), it must read
Input.txt, give that descriptor back, and only then create Output.txt,
with the usual report, message and status. A program that kept Input.txt
open could not create Output.txt; one that took a descriptor beyond 0 to
2 for itself could not even open Input.txt.

usage: descriptor_limit.py PROGRAM (POSIX)
"""
import os
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wordfilter_support import MESSAGE, crlf, run_checks  # noqa: E402

DESCRIPTORS = 4
JOB = b"a*c\n3\nabc\nxyz\nac\n"
REPORT = crlf(b"2", b"abc", b"ac")


def limit_descriptors():
    resource.setrlimit(resource.RLIMIT_NOFILE, (DESCRIPTORS, DESCRIPTORS))


def check(program):
    failures = []
    with tempfile.TemporaryDirectory(prefix="wordfilter-fds-") as folder:
        with open(os.path.join(folder, "Input.txt"), "wb") as f:
            f.write(JOB)
        proc = subprocess.run([program], cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120, preexec_fn=limit_descriptors)
        try:
            with open(os.path.join(folder, "Output.txt"), "rb") as f:
                output = f.read()
        except FileNotFoundError:
            output = None
    if proc.returncode != 0:
        failures.append(f"exit status {proc.returncode}, expected 0")
    if output != REPORT:
        failures.append(f"Output.txt {output!r}, expected {REPORT!r}")
    if proc.stdout != REPORT + MESSAGE:
        failures.append(f"standard output {proc.stdout!r}, expected {REPORT + MESSAGE!r}")
    # A program built for coverage writes its counts as it exits, under the
    # same limit; a complaint of that instrumentation is not the program's.
    errors = [line for line in proc.stderr.decode("utf-8", "replace").splitlines()
              if not line.startswith("libgcov profiling error:")]
    if errors:
        failures.append(f"standard error {errors!r}, expected nothing")
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    return run_checks([f"room for {DESCRIPTORS} descriptors"], lambda name: name,
                      lambda name: check(program))


if __name__ == "__main__":
    sys.exit(main())
