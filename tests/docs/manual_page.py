#!/usr/bin/env python3
"""Checks a manual page as the build makes it (English or Korean):

- mandoc -Tlint finds nothing at the level "warning", and at the level
  "style" nothing but "trailing delimiter" on a macro line that ends in
  Hangul: mandoc 1.14 takes any character outside ASCII at the end of a
  macro line for punctuation, so every Korean particle attached with Ns
  (".Nm Ns 는") and every Korean section heading draws it;
- man, under a UTF-8 locale, shows the page's summary (its .Nd) on the
  NAME line as written, the volume that the page names (.ds doc-volume)
  and no "BSD" in its head (groff's mdoc names the volume "BSD General
  Commands Manual" unless the page says otherwise), and the program's
  version at its foot;
- the count's rule shows "- 3", a sign set apart from its digits, whole
  on one line, under man at 78 and 80 columns and under mandoc at every
  width from 60 to 100: a line break there would hide the space that the
  sentence is about (the page writes it "-\\~3").

usage: manual_page.py PAGE VERSION

PAGE may be compressed with gzip, as the .deb installs it. Both tools
must be installed: without either, the check fails under CI and is
skipped elsewhere (status 77), saying which is missing.
"""
import gzip
import os
import re
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wordfilter_support import require_tools  # noqa: E402

# mandoc's report: "mandoc: FILE:LINE:COLUMN: LEVEL: MESSAGE".
REPORT = re.compile(r"^mandoc: .*?:(\d+):\d+: STYLE: trailing delimiter: ")
ROFF_CHARACTER = re.compile(r"\\\[u([0-9A-F]{4,5})\]")


def source_lines(page):
    """The page's lines, as mandoc and man read them."""
    opener = gzip.open if page.endswith(".gz") else open
    with opener(page, "rb") as source:
        return source.read().decode("utf-8").split("\n")


def ends_in_hangul(line):
    return bool(line) and unicodedata.name(line[-1], "").startswith("HANGUL")


def lint(page, lines):
    """What mandoc finds to say about the page, as failures."""
    # -Wwarning: the page must be clean.
    warned = subprocess.run(["mandoc", "-Tlint", "-Wwarning", page], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, check=False, timeout=60)
    if warned.returncode != 0 or warned.stdout:
        return [f"mandoc -Tlint -Wwarning: {warned.stdout.decode(errors='replace')}"]
    # -Wstyle, and not the level "base", which would hold the page to the
    # conventions of the BSD systems' own pages, such as an empty .Os.
    styled = subprocess.run(["mandoc", "-Tlint", "-Wstyle", page], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, check=False, timeout=60)
    failures = []
    for report in styled.stdout.decode(errors="replace").splitlines():
        misread = REPORT.match(report)
        if misread and ends_in_hangul(lines[int(misread.group(1)) - 1]):
            continue
        failures.append(f"mandoc -Tlint -Wstyle: {report}")
    # Status 1 says that there were reports, which the loop has judged;
    # above 1, mandoc met an error or could not read the page.
    if styled.returncode > 1 and not failures:
        failures.append(f"mandoc -Tlint -Wstyle failed with status {styled.returncode}")
    return failures


def declared(lines, pattern, what):
    """The first match of pattern among the page's lines, group 1, with
    its \\[uXXXX] characters read; a failure if there is none."""
    for line in lines:
        match = re.match(pattern, line)
        if match:
            text = ROFF_CHARACTER.sub(lambda c: chr(int(c.group(1), 16)), match.group(1))
            return text.strip(), []
    return None, [f"the page does not declare {what}"]


def shown_by_man(page, lines, version):
    """The failures of the page as man shows it."""
    volume, failures = declared(lines, r"\.ds doc-volume (.*)", "its volume (.ds doc-volume)")
    summary, missing = declared(lines, r"\.Nd (.*)", "its summary (.Nd)")
    failures += missing
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
    shown = subprocess.run(["man", "-l", page], stdout=subprocess.PIPE, check=True, env=env,
                           timeout=60).stdout.decode("utf-8", "replace")
    rows = [row for row in shown.splitlines() if row.strip()]
    head, foot = rows[0], rows[-1]
    if "BSD" in head or (volume and volume not in head):
        failures.append(f"man: the head is {head!r}, without {volume!r}")
    if f"wordfilter {version}" not in foot:
        failures.append(f"man: the foot is {foot!r}, without 'wordfilter {version}'")
    name_line = rows[rows.index("NAME") + 1] if "NAME" in rows else ""
    if summary and summary not in name_line:
        failures.append(f"man: the NAME line is {name_line!r}, without {summary!r}")
    return failures


# What must stand whole on one line, as a reader sees it (mandoc writes
# the unbreakable space as U+00A0, man as a space), and the widths tried.
WHOLE = "\u2018- 3\u2019"
MAN_WIDTHS = (78, 80)
MANDOC_WIDTHS = range(60, 101)
OVERSTRIKE = re.compile(".\x08")


def split_across_lines(page):
    """The failures of the page where its text breaks what must stay whole."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
    env.pop("MANOPT", None)
    shown = []
    for width in MAN_WIDTHS:
        env["MANWIDTH"] = str(width)
        shown.append((f"man at {width} columns",
                      subprocess.run(["man", "-l", page], stdout=subprocess.PIPE, check=True,
                                     env=env, timeout=60).stdout))
    for width in MANDOC_WIDTHS:
        shown.append((f"mandoc -Tutf8 at {width} columns",
                      subprocess.run(["mandoc", "-Tutf8", f"-Owidth={width}", page],
                                     stdout=subprocess.PIPE, check=True, timeout=60).stdout))
    failures = []
    for how, text in shown:
        text = OVERSTRIKE.sub("", text.decode("utf-8", "replace")).replace("\u00a0", " ")
        if not any(WHOLE in line for line in text.splitlines()):
            failures.append(f"{how}: {WHOLE} is not whole on one line")
    return failures


def main():
    page, version = sys.argv[1], sys.argv[2]
    require_tools("mandoc", "man")
    lines = source_lines(page)
    failures = lint(page, lines) + shown_by_man(page, lines, version) + split_across_lines(page)
    for failure in failures:
        print(failure)
    if not failures:
        print(f"{page}: clean, and man shows its summary and wordfilter {version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
