#!/usr/bin/env python3
"""Checks the manual page as the build makes it: mandoc finds nothing to
say about it, and man shows the program's version at its foot and no
"BSD" in its head (groff's mdoc names the volume "BSD General Commands
Manual" unless the page says otherwise).

usage: manual_page.py PAGE VERSION

Both tools must be installed: without either, the check fails under CI
and is skipped elsewhere (status 77), saying which is missing.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wordfilter_support import require_tools  # noqa: E402


def lint(page):
    """What mandoc finds to say about the page, as failures."""
    # -Wstyle: the level "base" would hold the page to the conventions of
    # the BSD systems' own pages, such as an empty .Os.
    found = subprocess.run(["mandoc", "-Tlint", "-Wstyle", page], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, check=False, timeout=60)
    if found.returncode != 0 or found.stdout:
        return [f"mandoc -Tlint: {found.stdout.decode(errors='replace')}"]
    return []


def shown_by_man(page, version):
    """The failures of the page's head and foot as man shows them."""
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
    shown = subprocess.run(["man", "-l", page], stdout=subprocess.PIPE, check=True, env=env,
                           timeout=60).stdout.decode("utf-8", "replace")
    lines = [line for line in shown.splitlines() if line.strip()]
    head, foot = lines[0], lines[-1]
    failures = []
    if "BSD" in head or "General Commands Manual" not in head:
        failures.append(f"man: the head is {head!r}")
    if f"wordfilter {version}" not in foot:
        failures.append(f"man: the foot is {foot!r}, without 'wordfilter {version}'")
    return failures


def main():
    page, version = sys.argv[1], sys.argv[2]
    require_tools("mandoc", "man")
    failures = lint(page) + shown_by_man(page, version)
    for failure in failures:
        print(failure)
    if not failures:
        print("the manual page is clean and shows wordfilter", version)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
