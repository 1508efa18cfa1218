"""The fenced code blocks of a Markdown document, read as CommonMark reads
them: a fence is three or more backticks or tildes, indented by at most
three spaces; the info string after a backtick fence holds no backtick;
a block ends at a fence of the same character, at least as long, with
nothing after it, or at the end of the document.

    for block in fenced_blocks(text):
        block.line, block.info, block.lines, block.closed
"""
import re
from dataclasses import dataclass

FENCE = re.compile(r" {0,3}(`{3,}|~{3,})(.*)")


@dataclass
class Block:
    line: int  # the number of the opening fence's line, from 1
    info: list  # the words of the info string: ["sh", "ci"]
    lines: list  # the lines between the fences
    closed: bool  # False if the document ended first


def opening(line):
    """The fence and the info string's words if line opens a block, else
    None."""
    match = FENCE.fullmatch(line)
    if not match or (match.group(1)[0] == "`" and "`" in match.group(2)):
        return None
    return match.group(1), match.group(2).split()


def closes(fence, line):
    """Whether line closes the block that fence opened."""
    match = FENCE.fullmatch(line)
    return bool(match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence)
                and not match.group(2).strip())


def fenced_blocks(text):
    """The fenced blocks of text, in order."""
    blocks, block, fence = [], None, None
    for number, line in enumerate(text.split("\n"), 1):
        if block is None:
            opened = opening(line)
            if opened:
                fence, info = opened
                block = Block(number, info, [], False)
        elif closes(fence, line):
            block.closed = True
            blocks.append(block)
            block = None
        else:
            block.lines.append(line)
    if block is not None:
        blocks.append(block)
    return blocks
