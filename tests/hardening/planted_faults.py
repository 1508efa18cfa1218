#!/usr/bin/env python3
"""Checks that the hardened build stops a planted fault with its own
message: a stack buffer overrun (the stack protector), an over-long copy
(the fortified C library) and an index past a vector's end (the C++
library's assertions). Each planted run must end as its library ends it
and say what it found; the same run with a size that fits must exit with
status 0 and say nothing on standard error, so that a program that always
fails passes nothing. A fourth reads a stack array that nothing wrote,
where an earlier call left its bytes: with zero-filled locals its first
and its last byte read zero, and the run exits with status 0 and says
nothing (else it says what it read and exits with 1).

usage: planted_faults.py PROGRAM [--launcher WORD]... [--windows]

PROGRAM is tests/hardening/planted_faults.cpp, built with the program's
flags. It runs in a scratch folder, without core dumps.

On Linux the C library and the C++ library write to standard error (not
to the terminal) and abort: the run dies of SIGABRT. --windows: PROGRAM
is a Windows program, run by the launcher (Wine). libssp writes its
message to the console, not to standard error, and then stops the
process with an illegal instruction; the run is given a pseudo-terminal
of its own as its console, where the message is read. The C++ library's
assertion goes to standard error and the C runtime's abort ends the run
with status 3.
"""
import argparse
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wordfilter_support import add_program_arguments, program_command, run_checks  # noqa: E402

# A Windows process stopped by an illegal instruction ends with
# STATUS_ILLEGAL_INSTRUCTION, 0xC000001D; Wine's launcher exits with its
# low byte.
ILLEGAL_INSTRUCTION = (0xC000001D, 0xC000001D & 0xFF)
# The status with which the Windows C runtime's abort ends a process.
WINDOWS_ABORT = (3,)

# Each fault: its name for the program, a size that fits, a size that
# does not, and how its library stops the run: on Linux, then on Windows,
# each the statuses it may end with, where the message goes ("stderr" or
# "console") and the message. None: nothing stops it, both sizes must
# run clean.
CASES = [
    ("overrun", 8, 32,
     ((-signal.SIGABRT,), "stderr", b"*** stack smashing detected ***: terminated"),
     (ILLEGAL_INSTRUCTION, "console", b"*** stack smashing detected ***")),
    ("copy", 8, 16,
     ((-signal.SIGABRT,), "stderr", b"*** buffer overflow detected ***: terminated"),
     (ILLEGAL_INSTRUCTION, "console", b"*** buffer overflow detected ***")),
    ("index", 2, 3,
     ((-signal.SIGABRT,), "stderr", b"Assertion '__n < this->size()' failed."),
     (WINDOWS_ABORT, "stderr", b"Assertion '__n < this->size()' failed.")),
    ("stale", 0, 63, None, None),
]


def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run(command, fault, size, windows):
    """Runs the fault; returns its status, its standard error and what it
    wrote to its console (Windows; empty on Linux)."""
    with tempfile.TemporaryDirectory(prefix="wordfilter-planted-") as folder:
        if not windows:
            done = subprocess.run(command + [fault, str(size)], cwd=folder,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                                  preexec_fn=no_core, env=dict(os.environ, LIBC_FATAL_STDERR_="1"))
            return done.returncode, done.stderr, b""
        # Wine's debugger would write a crash report to the console.
        overrides = ";".join(filter(None, [os.environ.get("WINEDLLOVERRIDES"), "winedbg.exe=d"]))
        console, terminal = pty.openpty()
        with open(os.path.join(folder, "stderr"), "w+b") as stderr:
            process = subprocess.Popen(command + [fault, str(size)], cwd=folder, stdin=terminal,
                                       stdout=terminal, stderr=stderr, preexec_fn=no_core,
                                       env=dict(os.environ, WINEDLLOVERRIDES=overrides))
            os.close(terminal)
            shown = read_console(console)
            os.close(console)
            status = process.wait(timeout=60)
            stderr.seek(0)
            return status, stderr.read(), shown


def read_console(console):
    """All that the run writes to its pseudo-terminal, until the last
    process that holds it closes it (or a minute passes)."""
    shown = b""
    while select.select([console], [], [], 60)[0]:
        try:
            chunk = os.read(console, 4096)
        except OSError:  # Linux: EIO once every holder has closed it.
            break
        if not chunk:
            break
        shown += chunk
    return shown


def check(command, case, windows):
    fault, fits, planted, on_linux, on_windows = case
    stopped = on_windows if windows else on_linux
    failures = []
    for size in (fits,) if stopped else (fits, planted):
        status, stderr, shown = run(command, fault, size, windows)
        if status != 0 or stderr:
            failures.append(f"{fault} {size}: status {status}, standard error "
                            f"{stderr[-200:]!r}; expected status 0 and nothing")
    if not stopped:
        return failures
    statuses, where, message = stopped
    status, stderr, shown = run(command, fault, planted, windows)
    said, place = (stderr, "standard error") if where == "stderr" else (shown, "console")
    if status not in statuses or message not in said:
        expected = " or ".join(map(str, statuses))
        failures.append(f"{fault} {planted}: status {status}, standard error {stderr[-200:]!r}, "
                        f"console {shown[-200:]!r}; expected status {expected} and {message!r} "
                        f"on the {place}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--windows", action="store_true",
                        help="PROGRAM is a Windows program, run by the launcher")
    options = parser.parse_args()
    command = program_command(options)
    return run_checks(CASES, lambda case: f"{case[0]}: {name(case, options.windows)}",
                      lambda case: check(command, case, options.windows))


def name(case, windows):
    """What the case shows: the library's message, or the zeros."""
    stopped = case[4 if windows else 3]
    return stopped[2].decode() if stopped else "an unwritten local reads zero"


if __name__ == "__main__":
    sys.exit(main())
