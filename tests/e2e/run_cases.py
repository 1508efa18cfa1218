#!/usr/bin/env python3
"""Runs the built wordfilter on a table of jobs, each in a fresh folder,
and compares the exact bytes of Output.txt, standard output and the exit
status.

usage: run_cases.py PROGRAM [--launcher WORD]... [--windows] [--case NAME]

--launcher runs PROGRAM through another program (such as an emulator),
each --launcher giving one word of its command (--launcher=qemu-aarch64
--launcher=-L --launcher=/usr/aarch64-linux-gnu);
--windows leaves out the cases that only make sense on POSIX systems and
expects the Windows wording of error messages where it differs; --case
runs only the case named NAME (such as "example job", which runs the
shipped examples/Input.txt).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wordfilter_support import (MESSAGE, add_program_arguments, crlf, program_command,  # noqa: E402
                                run_checks)

# The job shipped in examples/, which the README runs: read from the
# repository, so that the example and what the program does with it
# cannot drift apart.
EXAMPLE_JOB = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                           "examples", "Input.txt")
with open(EXAMPLE_JOB, "rb") as example:
    EXAMPLE_INPUT = example.read()
# The Korean job beside it, in CP949, whose report README.ko.md shows.
with open(os.path.join(os.path.dirname(EXAMPLE_JOB), "ko", "Input.txt"), "rb") as example:
    KOREAN_EXAMPLE_INPUT = example.read()
KOREAN_EXAMPLE_KEPT = ["공부".encode("cp949"), "공기".encode("cp949")]

OLD_OUTPUT = b"old report\r\nthat must stay\r\n"
UNCHANGED = object()  # Output.txt must hold exactly what it held before
ABSENT = object()     # Output.txt must not exist afterwards


# The largest job the program takes: a 31-byte pattern, 100 words of 29
# bytes each. The pattern keeps the words whose 29th byte is "x".
LARGEST_PATTERN = b"?" * 28 + b"*x*"
LARGEST_WORDS = [b"%03d" % i + b"y" * 25 + (b"z" if i % 3 == 0 else b"x") for i in range(100)]
LARGEST_KEPT = [word for word in LARGEST_WORDS if word.endswith(b"x")]
# The longest report: all 100 words of 29 bytes kept.
LONGEST_REPORT_WORDS = [b"%03d" % i + b"w" * 26 for i in range(100)]
# Ten words kept out of twelve: the first count line of two digits.
TEN_KEPT_WORDS = [b"k%d" % i for i in range(10)]


# Each case: name, Input.txt (bytes, None for missing, "dir" for a folder),
# Output.txt before the run (None, bytes, "dir" or "devfull"), how standard
# output is connected ("pipe", "closed", "devfull", "broken", or "terminal":
# standard output and standard error on one terminal, whose bytes are then
# the expected standard output, standard error left empty), then the
# expected Output.txt, standard output, exit status, and a pattern that
# standard error must match in full ("" for silence); "stderr_windows"
# replaces that pattern for the Windows program; "file_limit" caps the
# size of any file the program writes, in bytes. The standard output cases
# also hold on Windows: a process started without a standard output, or
# writing into a pipe whose reader has gone, gets failed writes there too
# (and no signal), and "Output.txt" must still be written whole.
CASES = [
    dict(name="example job", input=EXAMPLE_INPUT,
         output=crlf(b"2", b"abc", b"ac"), stdout=crlf(b"2", b"abc", b"ac") + MESSAGE,
         status=0),
    dict(name="Korean example job", input=KOREAN_EXAMPLE_INPUT,
         output=crlf(b"2", *KOREAN_EXAMPLE_KEPT),
         stdout=crlf(b"2", *KOREAN_EXAMPLE_KEPT) + MESSAGE, status=0),
    dict(name="one line, LF only", input=b"a*c 3 abc xyz ac\n",
         output=crlf(b"2", b"abc", b"ac"), stdout=crlf(b"2", b"abc", b"ac") + MESSAGE,
         status=0),
    dict(name="empty result", input=b"z*\n2\nabc\nxyz\n",
         output=crlf(b"0"), stdout=crlf(b"0") + MESSAGE, status=0),
    dict(name="count of zero", input=b"*\n0\nabc\n",
         output=crlf(b"0"), stdout=crlf(b"0") + MESSAGE, status=0),
    dict(name="negative count", input=b"*\n-5\nabc\n",
         output=crlf(b"0"), stdout=crlf(b"0") + MESSAGE, status=0),
    dict(name="accepted empty word", input=b"*\n3\nab\n",
         output=crlf(b"3", b"ab", b"", b""), stdout=crlf(b"3", b"ab", b"", b"") + MESSAGE,
         status=0),
    dict(name="duplicates kept", input=b"?b\n3\nab\nab\ncb\n",
         output=crlf(b"3", b"ab", b"ab", b"cb"), stdout=crlf(b"3", b"ab", b"ab", b"cb") + MESSAGE,
         status=0),
    dict(name="fall-back and shared bytes", input=b"*ab*\n3\naab\nxab\nabab\n",
         output=crlf(b"2", b"xab", b"abab"), stdout=crlf(b"2", b"xab", b"abab") + MESSAGE,
         status=0),
    dict(name="a word of 29 bytes is decided on its own bytes",
         input=b"*ab*\n2\n" + b"x" * 28 + b"a\nab\n",
         output=crlf(b"1", b"ab"), stdout=crlf(b"1", b"ab") + MESSAGE, status=0),
    # A pattern without '*' is anchored at both ends: a word of its length
    # that differs in one byte is rejected, whichever byte it is.
    dict(name="no '*': a word that differs in its last byte", input=b"abc 3 abd abc abcd\n",
         output=crlf(b"1", b"abc"), stdout=crlf(b"1", b"abc") + MESSAGE, status=0),
    dict(name="no '*': two bytes, the last differs", input=b"ab 2 ax ab\n",
         output=crlf(b"1", b"ab"), stdout=crlf(b"1", b"ab") + MESSAGE, status=0),
    dict(name="no '*': a word that differs in its first byte", input=b"abc 2 xbc abc\n",
         output=crlf(b"1", b"abc"), stdout=crlf(b"1", b"abc") + MESSAGE, status=0),
    dict(name="no '*': one byte that differs", input=b"a 2 x a\n",
         output=crlf(b"1", b"a"), stdout=crlf(b"1", b"a") + MESSAGE, status=0),
    # A NUL byte inside a token ends its stored text, also as its first
    # byte: the token is there, and empty.
    dict(name="a word that begins with NUL", input=b"* 2 \0a b",
         output=crlf(b"2", b"", b"b"), stdout=crlf(b"2", b"", b"b") + MESSAGE, status=0),
    dict(name="a pattern that begins with NUL", input=b"\0a* 2 \0b ab",
         output=crlf(b"1", b""), stdout=crlf(b"1", b"") + MESSAGE, status=0),
    dict(name="CP949 words", input=b"\xb0\xa1*\n2\n\xb0\xa1\xb3\xaa \xb3\xaa\n",
         output=crlf(b"1", b"\xb0\xa1\xb3\xaa"), stdout=crlf(b"1", b"\xb0\xa1\xb3\xaa") + MESSAGE,
         status=0),
    dict(name="0x1A ends the input", input=b"*\n3\nab\x1acd ef\n",
         output=crlf(b"3", b"ab", b"", b""), stdout=crlf(b"3", b"ab", b"", b"") + MESSAGE,
         status=0),
    dict(name="empty Input.txt", input=b"",
         output=crlf(b"0"), stdout=crlf(b"0") + MESSAGE, status=0),
    dict(name="second run over a longer Output.txt", input=b"a*\n1\nab\n",
         before=b"9\r\n" + b"longer old line\r\n" * 9,
         output=crlf(b"1", b"ab"), stdout=crlf(b"1", b"ab") + MESSAGE, status=0),
    dict(name="largest job", input=LARGEST_PATTERN + b"\r\n100\r\n" + b"\r\n".join(LARGEST_WORDS),
         output=crlf(b"66", *LARGEST_KEPT), stdout=crlf(b"66", *LARGEST_KEPT) + MESSAGE,
         status=0),
    dict(name="longest report", input=b"*\n100\n" + b"\n".join(LONGEST_REPORT_WORDS),
         output=crlf(b"100", *LONGEST_REPORT_WORDS),
         stdout=crlf(b"100", *LONGEST_REPORT_WORDS) + MESSAGE, status=0),
    dict(name="count line of ten", input=b"k*\n12\nak bk " + b" ".join(TEN_KEPT_WORDS),
         output=crlf(b"10", *TEN_KEPT_WORDS), stdout=crlf(b"10", *TEN_KEPT_WORDS) + MESSAGE,
         status=0),
    dict(name="arguments are ignored", input=b"a*\n1\nab\n", args=["-x", "Other.txt"],
         output=crlf(b"1", b"ab"), stdout=crlf(b"1", b"ab") + MESSAGE, status=0),
    dict(name="missing Input.txt", input=None, before=OLD_OUTPUT,
         output=UNCHANGED, stdout=b"", status=1,
         stderr=r"wordfilter: Input\.txt: No such file or directory"),
    dict(name="Input.txt is a folder", input="dir",
         output=ABSENT, stdout=b"", status=1,
         stderr=r"wordfilter: Input\.txt: Is a directory",
         stderr_windows=r"wordfilter: Input\.txt: Permission denied"),
    dict(name="pattern too long keeps the old Output.txt", input=b"*" * 32 + b"\n0\n",
         before=OLD_OUTPUT, output=UNCHANGED, stdout=b"", status=1,
         stderr=r"wordfilter: Input\.txt: pattern is longer than 31 bytes"),
    dict(name="word too long", input=b"*\n2\nab\n" + b"w" * 30 + b"\n",
         before=OLD_OUTPUT, output=UNCHANGED, stdout=b"", status=1,
         stderr=r"wordfilter: Input\.txt: word 2 is longer than 29 bytes"),
    dict(name="count too large", input=b"*\n101\n",
         output=ABSENT, stdout=b"", status=1,
         stderr=r"wordfilter: Input\.txt: count is above the limit of 100 words"),
    dict(name="Output.txt is a folder", input=b"a*c\n3\nabc\nxyz\nac\n", before="dir",
         output=UNCHANGED, stdout=crlf(b"2", b"abc", b"ac"), status=255,
         stderr=r"wordfilter: Output\.txt: Is a directory",
         stderr_windows=r"wordfilter: Output\.txt: Permission denied"),
    # Nothing written to /dev/full can be read back; what the row holds the
    # program to is the failure it reports, and that Output.txt is written
    # through its name, not removed or replaced, when writing fails.
    dict(name="Output.txt on a full disk", input=b"a*c\n3\nabc\nxyz\nac\n", before="devfull",
         posix_only=True, output=UNCHANGED, stdout=crlf(b"2", b"abc", b"ac"), status=255,
         stderr=r"wordfilter: Output\.txt: No space left on device"),
    # A file that can take only 10 bytes: the old contents are gone and the
    # file holds the first 10 bytes of the report, the rest failed.
    dict(name="Output.txt cut short by the file size limit", input=b"a*c\n3\nabc\nxyz\nac\n",
         before=OLD_OUTPUT, file_limit=10, posix_only=True, output=b"2\r\nabc\r\nac",
         stdout=crlf(b"2", b"abc", b"ac"), status=255,
         stderr=r"wordfilter: Output\.txt: File too large"),
    # On a terminal, too, standard output is written whole as the program
    # ends, as into a pipe or a file: the error about Output.txt, which
    # standard error writes at once, shows before the report.
    dict(name="Output.txt is a folder, on a terminal", input=b"a*c\n3\nabc\nxyz\nac\n",
         before="dir", connect="terminal", posix_only=True, output=UNCHANGED,
         stdout=b"wordfilter: Output.txt: Is a directory\n" + crlf(b"2", b"abc", b"ac"),
         status=255),
    dict(name="standard output closed", input=b"a*c\n3\nabc\nxyz\nac\n", connect="closed",
         output=crlf(b"2", b"abc", b"ac"), stdout=None, status=0),
    dict(name="standard output full", input=b"a*c\n3\nabc\nxyz\nac\n", connect="devfull",
         output=crlf(b"2", b"abc", b"ac"), stdout=None, status=0),
    dict(name="standard output a broken pipe", input=b"a*c\n3\nabc\nxyz\nac\n",
         connect="broken", output=crlf(b"2", b"abc", b"ac"), stdout=None,
         status=0),
]


def prepare(folder, case):
    job = case["input"]
    if job == "dir":
        os.mkdir(os.path.join(folder, "Input.txt"))
    elif job is not None:
        with open(os.path.join(folder, "Input.txt"), "wb") as f:
            f.write(job)
    before = case.get("before")
    out = os.path.join(folder, "Output.txt")
    if before == "dir":
        os.mkdir(out)
    elif before == "devfull":
        os.symlink("/dev/full", out)
    elif before is not None:
        with open(out, "wb") as f:
            f.write(before)


def snapshot(folder):
    out = os.path.join(folder, "Output.txt")
    if os.path.islink(out):
        return ("link", os.readlink(out))
    if os.path.isdir(out):
        return ("dir", sorted(os.listdir(out)))
    if os.path.exists(out):
        with open(out, "rb") as f:
            return ("file", f.read())
    return None


def limit_file_size(size):
    """Lets files grow to size bytes; a write beyond fails with EFBIG
    rather than raising SIGXFSZ, which is ignored (POSIX)."""
    import resource
    import signal
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


def run(command, folder, case):
    connect = case.get("connect", "pipe")
    kwargs = dict(cwd=folder, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    if "file_limit" in case:
        kwargs["preexec_fn"] = lambda: limit_file_size(case["file_limit"])
    if connect == "pipe":
        proc = subprocess.run(command, stdout=subprocess.PIPE, **kwargs)
        return proc.returncode, proc.stdout, proc.stderr
    if connect == "terminal":
        return run_on_terminal(command, kwargs)
    if connect == "closed":
        proc = subprocess.run(command, preexec_fn=lambda: os.close(1), **kwargs)
    elif connect == "devfull":
        with open("/dev/full", "wb") as full:
            proc = subprocess.run(command, stdout=full, **kwargs)
    else:  # a pipe whose reader is gone before the program writes
        reader, writer = os.pipe()
        os.close(reader)
        try:
            proc = subprocess.run(command, stdout=writer, **kwargs)
        finally:
            os.close(writer)
    return proc.returncode, None, proc.stderr


def run_on_terminal(command, kwargs):
    """Runs command with standard output and standard error on one new
    terminal, in raw mode so that its bytes pass unchanged (POSIX).
    Returns the status, what the terminal received, and no standard error."""
    import pty
    import tty
    controller, terminal = pty.openpty()
    try:
        tty.setraw(terminal)
        kwargs = dict(kwargs, stderr=terminal)
        timeout = kwargs.pop("timeout")
        proc = subprocess.Popen(command, stdout=terminal, **kwargs)
        os.close(terminal)
        terminal = None
        received = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # EIO: every writer is gone
                break
            if not chunk:
                break
            received += chunk
        return proc.wait(timeout=timeout), received, b""
    finally:
        os.close(controller)
        if terminal is not None:
            os.close(terminal)


def host_can_prepare(case):
    """Closing a child's standard output, /dev/full, a terminal and a limit
    on the size of files need a POSIX host; on a Windows host those cases
    are skipped."""
    if os.name != "nt":
        return True
    return (case.get("connect") not in ("closed", "devfull", "terminal")
            and case.get("before") != "devfull"
            and "file_limit" not in case)


def check(command, case, windows):
    failures = []
    with tempfile.TemporaryDirectory(prefix="wordfilter-e2e-") as folder:
        prepare(folder, case)
        before = snapshot(folder)
        status, stdout, stderr = run(command + case.get("args", []), folder, case)
        after = snapshot(folder)
    if status != case["status"]:
        failures.append(f"exit status {status}, expected {case['status']}")
    if case["stdout"] is not None and stdout != case["stdout"]:
        failures.append(f"standard output {stdout!r}, expected {case['stdout']!r}")
    if stdout is not None and b"\r\r\n" in stdout:
        failures.append("standard output holds 0D 0D 0A")
    expected = case["output"]
    if expected is UNCHANGED:
        if after != before:
            failures.append(f"Output.txt changed: {before!r} became {after!r}")
    elif expected is ABSENT:
        if after is not None:
            failures.append(f"Output.txt exists: {after!r}")
    elif after != ("file", expected):
        failures.append(f"Output.txt {after!r}, expected {expected!r}")
    text = stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    if os.environ.get("WORDFILTER_E2E_GCOV"):
        # A program built for coverage writes its counts as it exits, under
        # the same limits as the program; under a file size limit, gcov's
        # complaint is the instrumentation's, not the program's.
        text = "".join(line for line in text.splitlines(keepends=True)
                       if not line.startswith("libgcov profiling error:"))
    pattern = case.get("stderr", "")
    if windows:
        pattern = case.get("stderr_windows", pattern)
    wanted = pattern + r"\n" if pattern else ""
    if not re.fullmatch(wanted, text):
        failures.append(f"standard error {text!r}, expected a match of {wanted!r}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--case", default=None)
    options = parser.parse_args()
    command = program_command(options)
    cases = [case for case in CASES if options.case in (None, case["name"])]
    if not cases:
        parser.error(f"no case is named {options.case!r}")
    return run_checks(
        cases, lambda case: case["name"], lambda case: check(command, case, options.windows),
        skip=lambda case: (options.windows and case.get("posix_only")) or not host_can_prepare(case))

if __name__ == "__main__":
    sys.exit(main())
