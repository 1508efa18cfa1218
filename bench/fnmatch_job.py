#!/usr/bin/env python3
"""The job done the way a scripter would write it: Python's fnmatch over
the words of "Input.txt", the same report to "Output.txt" and standard
output. It serves the benchmark's jobs, not every corner of the input
format."""
import sys
from fnmatch import fnmatchcase
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "support"))
from wordfilter_support import MESSAGE, report  # noqa: E402

with open("Input.txt", "rb") as job:
    pattern, count, *words = job.read().split()
accepted = [word for word in words[:int(count)] if fnmatchcase(word, pattern)]
written = report(accepted)
with open("Output.txt", "wb") as output:
    output.write(written)
sys.stdout.buffer.write(written + MESSAGE)
