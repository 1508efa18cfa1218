#!/usr/bin/env python3
"""Checks the manual page as the build makes it: mandoc finds nothing to
say about it, and man shows the program's version at its foot and no
"BSD" in its head (groff's mdoc names the volume "BSD General Commands
Manual" unless the page says otherwise).

usage: manual_page.py PAGE VERSION

Each check runs only where its tool is installed; with neither, the test
is skipped (status 77).
"""
import os
import shutil
import subprocess
import sys


def main():
    page, version = sys.argv[1], sys.argv[2]
    failures = []
    ran = False
    if shutil.which("mandoc"):
        ran = True
        # -Wstyle: the level "base" would hold the page to the conventions
        # of the BSD systems' own pages, such as an empty .Os.
        lint = subprocess.run(["mandoc", "-Tlint", "-Wstyle", page], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, check=False, timeout=60)
        if lint.returncode != 0 or lint.stdout:
            failures.append(f"mandoc -Tlint: {lint.stdout.decode(errors='replace')}")
    if shutil.which("man"):
        ran = True
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        shown = subprocess.run(["man", "-l", page], stdout=subprocess.PIPE, check=True, env=env,
                               timeout=60).stdout.decode("utf-8", "replace")
        lines = [line for line in shown.splitlines() if line.strip()]
        head, foot = lines[0], lines[-1]
        if "BSD" in head or "General Commands Manual" not in head:
            failures.append(f"man: the head is {head!r}")
        if f"wordfilter {version}" not in foot:
            failures.append(f"man: the foot is {foot!r}, without 'wordfilter {version}'")
    if not ran:
        print("neither mandoc nor man is installed")
        return 77
    for failure in failures:
        print(failure)
    if not failures:
        print("the manual page is clean and shows wordfilter", version)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
