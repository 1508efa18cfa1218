#!/usr/bin/env python3
"""The job done the way a scripter would write it: Python's fnmatch over
the words of "Input.txt", the same report to "Output.txt" and standard
output. It serves the benchmark's jobs, not every corner of the input
format."""
import sys
from fnmatch import fnmatchcase

MESSAGE = bytes.fromhex("B0E1B0FAB0AAC0BA204F75747075742E74787420BFA120"
                        "C3E2B7C2B5C7BEFABDC0B4CFB4D92E0D0A")

with open("Input.txt", "rb") as job:
    pattern, count, *words = job.read().split()
accepted = [word for word in words[:int(count)] if fnmatchcase(word, pattern)]
report = b"".join(line + b"\r\n" for line in [str(len(accepted)).encode()] + accepted)
with open("Output.txt", "wb") as output:
    output.write(report)
sys.stdout.buffer.write(report + MESSAGE)
