#!/usr/bin/env python3
"""Checks that the hardened build stops a planted fault with its own
message: a stack buffer overrun (the stack protector), an over-long copy
(the fortified C library) and an index past a vector's end (the C++
library's assertions). Each planted run must be killed by SIGABRT and say
what it found on standard error; the same run with a size that fits must
exit with status 0 and say nothing, so that a program that always fails
passes nothing.

usage: planted_faults.py PROGRAM [--launcher WORD]...

PROGRAM is tests/hardening/planted_faults.cpp, built with the program's
flags. It runs in a scratch folder, without core dumps; the C library
writes its message to standard error, not to the terminal.
"""
import argparse
import os
import resource
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wordfilter_support import add_program_arguments, program_command, run_checks  # noqa: E402

# Each fault: its name for the program, a size that fits, a size that
# does not, and what the library says when it stops the run.
CASES = [
    ("overrun", 8, 32, b"*** stack smashing detected ***: terminated"),
    ("copy", 8, 16, b"*** buffer overflow detected ***: terminated"),
    ("index", 2, 3, b"Assertion '__n < this->size()' failed."),
]


def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run(command, fault, size):
    with tempfile.TemporaryDirectory(prefix="wordfilter-planted-") as folder:
        return subprocess.run(command + [fault, str(size)], cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60, preexec_fn=no_core,
                              env=dict(os.environ, LIBC_FATAL_STDERR_="1"))


def check(command, case):
    fault, fits, planted, message = case
    failures = []
    done = run(command, fault, fits)
    if done.returncode != 0 or done.stderr:
        failures.append(f"{fault} {fits}: status {done.returncode}, standard error "
                        f"{done.stderr[-200:]!r}; expected status 0 and nothing")
    done = run(command, fault, planted)
    if done.returncode != -signal.SIGABRT or message not in done.stderr:
        failures.append(f"{fault} {planted}: status {done.returncode}, standard error "
                        f"{done.stderr[-200:]!r}; expected SIGABRT and {message!r}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    command = program_command(parser.parse_args())
    return run_checks(CASES, lambda case: f"{case[0]}: {case[3].decode()}",
                      lambda case: check(command, case))


if __name__ == "__main__":
    sys.exit(main())
