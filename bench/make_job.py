#!/usr/bin/env python3
"""Writes the benchmark's worst-case job to DIR/Input.txt.

usage: make_job.py DIR

The job is as large as the program accepts: a pattern of 31 bytes and 100
words of 29 bytes. Every word ends in the pattern's tail, so both passes of
the matcher run on every word; two words in three hold the letters a to m in
order and are accepted, the others lack the last letter, so the prefix pass
scans them to their end. The filler bytes repeat the pattern's letters,
which gives a backtracking matcher many partial matches to try.

The pattern has a single literal after each '*' and a tail that none of its
other literals can take, so the program's matching rules and general
wildcard matching accept the same words here: the other contenders of the
benchmark must write the same report.
"""
import random
import sys
from pathlib import Path

PATTERN = "?*a*b*c*d*e*f*g*h*i*j*k*l*m*xyz"
LETTERS = "abcdefghijklm"
TAIL = "xyz"
WORD_SIZE = 29
WORD_COUNT = 100


def make_word(rng, accepted):
    letters = LETTERS if accepted else LETTERS[:-1]
    # The first byte is taken by the pattern's '?'; the fillers never
    # supply the letter a rejected word lacks.
    filler_count = WORD_SIZE - 1 - len(letters) - len(TAIL)
    fillers = [rng.choice(LETTERS[:-1]) for _ in range(filler_count)]
    middle = list(letters)
    for byte in fillers:
        middle.insert(rng.randrange(len(middle) + 1), byte)
    return rng.choice(LETTERS) + "".join(middle) + TAIL


def make_words():
    """The job's words, each with whether it is accepted: by construction,
    not by any matcher."""
    rng = random.Random(5)
    words = [(make_word(rng, i % 3 != 2), i % 3 != 2) for i in range(WORD_COUNT)]
    assert len(PATTERN) == 31 and all(len(word) == WORD_SIZE for word, _ in words)
    return words


def job_bytes():
    """The bytes of Input.txt."""
    words = [word for word, _ in make_words()]
    return ("\r\n".join([PATTERN, str(WORD_COUNT)] + words) + "\r\n").encode("ascii")


def kept_words():
    """The words the program must report, in order."""
    return [word.encode("ascii") for word, accepted in make_words() if accepted]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    Path(sys.argv[1], "Input.txt").write_bytes(job_bytes())


if __name__ == "__main__":
    main()
