"""What the test scripts and the benchmark share about the program: the
bytes of its report, how a script is told to run it, and what a check
does when a tool it needs is missing.

A script outside this folder imports it after putting the folder on its
path:

    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "support"))

Run as a script, it runs a program through its launcher, as the tests
of a cross build do with a test program:

    wordfilter_support.py [--launcher WORD]... PROGRAM [ARGUMENT]...
"""
import argparse
import os
import shutil
import subprocess
import sys

# The completion message, CP949: "결과값은 Output.txt 에 출력되었습니다." and
# CR LF.
MESSAGE = bytes.fromhex(
    "B0E1B0FAB0AAC0BA 204F75747075742E74787420 BFA120"
    "C3E2B7C2B5C7BEFABDC0B4CFB4D9 2E 0D0A".replace(" ", ""))

# The exit status that tells ctest a test was skipped.
SKIPPED = 77


def crlf(*lines):
    """The lines, each ended with CR LF, as the program writes them."""
    return b"".join(line + b"\r\n" for line in lines)


def report(words):
    """Output.txt for these accepted words: their count, then the words."""
    return crlf(b"%d" % len(words), *words)


def add_program_arguments(parser):
    """Adds PROGRAM and --launcher WORD (repeatable) to an argparse parser.
    Each --launcher gives one word of the command that runs PROGRAM (an
    emulator and its arguments: --launcher=qemu-aarch64 --launcher=-L
    --launcher=/usr/aarch64-linux-gnu)."""
    parser.add_argument("program")
    parser.add_argument("--launcher", action="append", default=[], metavar="WORD",
                        help="a word of the command that runs PROGRAM, such as an emulator")


def program_command(options):
    """The command that runs the parsed PROGRAM: the launcher's words, then
    PROGRAM's absolute path. A launcher that is not installed is a missing
    tool (see require_tools)."""
    if options.launcher:
        require_tools(options.launcher[0])
    return options.launcher + [os.path.abspath(options.program)]


def run_checks(items, name, check, skip=lambda item: False):
    """Runs check on each item that skip does not pass over and prints a
    line for each, "ok   NAME" or "FAIL NAME" with the failures below it,
    then the tally. check returns the item's failures as strings, none if
    it passed. Returns the exit status: 1 if any item failed, else 0."""
    passed = failed = skipped = 0
    for item in items:
        if skip(item):
            skipped += 1
            continue
        failures = check(item)
        if failures:
            failed += 1
            print(f"FAIL {name(item)}")
            for failure in failures:
                print(f"     {failure}")
        else:
            passed += 1
            print(f"ok   {name(item)}")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


def require_tools(*names):
    """Returns if every named command is on PATH (or is an executable path).
    Otherwise ends the script with the skipped status, saying which tool
    is missing. The status is not 0: run by a CI step, the script fails
    the step, and ctest counts it as a skip, but under CI
    (tests/CMakeLists.txt), where a check that cannot run must fail."""
    missing = [name for name in names if shutil.which(name) is None]
    if not missing:
        return
    script = os.path.basename(sys.argv[0])
    print(f"{script}: {', '.join(missing)} not installed: this check cannot run")
    sys.exit(SKIPPED)


def main():
    parser = argparse.ArgumentParser(description="Runs PROGRAM through its launcher.")
    add_program_arguments(parser)
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    return subprocess.run(program_command(options) + options.arguments, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
