#!/usr/bin/env python3
"""Checks that the program preset builds the way any system can: its link
line has no -static or -static-pie (many systems ship no static C or C++
library) and its compile lines no -Werror (a newer compiler may warn about
something new; -Werror=format-security, which turns one warning only into
an error, is part of the hardening).
The packages preset, which a user runs to make the packages, links the
program statically for the .tar.gz but must not stop at a new warning
either. The release preset, configured the same way, must show both, so
that the check is seen to find them where they are.

usage: program_preset.py CMAKE SOURCE_DIR

Each preset is configured, not built, into a scratch folder with the
Makefile generator, which writes the link line of each target to
CMakeFiles/TARGET.dir/link.txt and its compile flags to flags.make.
"""
import subprocess
import sys
import tempfile
from pathlib import Path


def configure(cmake, source, preset, folder, *extra):
    subprocess.run([cmake, "-S", source, "-B", folder, "--preset", preset, "-G", "Unix Makefiles",
                    *extra], check=True, stdout=subprocess.DEVNULL, timeout=300)
    target = Path(folder, "CMakeFiles", "wordfilter.dir")
    link = target.joinpath("link.txt").read_text(encoding="utf-8").split()
    flags = target.joinpath("flags.make").read_text(encoding="utf-8").split()
    return (any(flag in ("-static", "-static-pie") for flag in link),
            any(flag == "-Werror" for flag in flags))


# Each preset, the options added to its configure, and whether its link
# line of wordfilter must hold -static and its compile flags -Werror.
PRESETS = [
    ("program", [], False, False),
    ("packages", [], True, False),
    ("release", ["-DWORDFILTER_BUILD_TESTS=OFF"], True, True),
]


def main():
    cmake, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="wordfilter-presets-") as scratch:
        for preset, extra, want_static, want_werror in PRESETS:
            static, werror = configure(cmake, source, preset, f"{scratch}/{preset}", *extra)
            if static != want_static:
                failures.append(f"{preset} preset: -static or -static-pie is "
                                f"{'not ' if want_static else ''}on the link line of wordfilter")
            if werror != want_werror:
                failures.append(f"{preset} preset: warnings are {'not ' if want_werror else ''}"
                                "errors")
    for failure in failures:
        print(failure)
    if not failures:
        print("program preset: no -static(-pie), no -Werror; packages preset: -static(-pie), "
              "no -Werror; release preset: both")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
