"""Prints the code blocks of a Markdown file that are marked to be run by
CI, fenced as ```sh ci, as one shell script that runs them in document
order in the same shell and stops, with its status, at the first command
that fails, naming its line. Other blocks, ```sh ones included, are never
run.

usage: readme_blocks.py FILE COUNT

FILE must hold exactly COUNT marked blocks. Each line holds one command,
whose status is checked: a pipeline, or a chain of them joined by && or
||, which may go on to the next line after \\, &&, || or |. So that no
failure goes unseen, a line that opens or belongs to a compound command
(if, for, while, until, case, select, {, ((, coproc, a function), a
here-document, a ; or a lone & is refused, naming the line.
"""
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "tests", "support"))
from markdown_fences import fenced_blocks  # noqa: E402

MARK = ["sh", "ci"]
CONTINUED = ("\\", "&&", "||", "|")
COMPOUND = {"if", "then", "elif", "else", "fi", "for", "while", "until", "do", "done",
            "case", "esac", "select", "function", "{", "}", "((", "coproc"}
# After these, a command name stands.
BEFORE_COMMAND = {"&&", "||", "|", "|&", "(", "!"}
# bash's operators, the longest first: shlex gives a run of them as one.
OPERATOR = re.compile(r"&>>|<<<|<<-|\|\||&&|;;|\|&|&>|>&|<&|>>|<<|>\||<>|\(\(|[|&;()<>]")


class Refused(Exception):
    """The file cannot be turned into the script; says where and why."""


def tokens(command):
    """The words and operators of command as bash splits them, quotes
    kept, up to a comment."""
    lexer = shlex.shlex(command, posix=False, punctuation_chars=True)
    lexer.whitespace_split, lexer.commenters = True, ""
    for token in lexer:
        if token.startswith("#"):
            return
        if OPERATOR.match(token):
            yield from OPERATOR.findall(token)
        else:
            yield token


def refusal(command):
    """Why the status of command, checked after it, could miss a failure;
    None if it cannot."""
    try:
        words = list(tokens(command))
    except ValueError:  # an unclosed quote, which bash names below
        words = []
    at_command = True
    for i, word in enumerate(words):
        if word in (";", "&", ";;"):
            return f"'{word}' would keep the status of what comes before it from being checked"
        if word in ("<<", "<<-"):
            return "a here-document's lines would be taken for commands"
        if at_command and word in COMPOUND:
            return f"'{word}' belongs to a compound command"
        if at_command and words[i + 1:i + 3] == ["(", ")"]:
            return "a function definition"
        at_command = word in BEFORE_COMMAND
    parse = subprocess.run(["bash", "-n"], input=command, text=True, capture_output=True,
                           check=False, timeout=60)
    if parse.returncode != 0:
        return "bash cannot parse it on its own: " + parse.stderr.strip().replace("\n", "; ")
    return None


def commands(block):
    """The lines of a block as (number of the last line, lines): one
    command each, or a blank line or comment, whose number is None."""
    pending = []
    for number, line in enumerate(block.lines, block.line + 1):
        text = line.strip()
        if not pending and (not text or text.startswith("#")):
            yield None, [line]
            continue
        pending.append(line)
        if not text.endswith(CONTINUED):
            yield number, pending
            pending = []
    if pending:
        raise Refused(f"line {block.line + len(block.lines)}: the block ends inside a command: "
                      f"{pending[-1].strip()}")


def script(path, blocks):
    """The shell script that runs the blocks, checking each command."""
    out = ["set -o pipefail"]
    for count, block in enumerate(blocks, 1):
        out.append("echo " + shlex.quote(f"-- {path}: block {count} (line {block.line + 1})"))
        for last, lines in commands(block):
            out.extend(lines)
            if last is None:
                continue
            reason = refusal("\n".join(lines))
            if reason:
                raise Refused(f"line {last}: {lines[-1].strip()}: {reason}; a command that "
                              f"CI runs is a pipeline or a chain of them joined by && or ||")
            failed = shlex.quote(f"{path}:{last}: failed with status")
            out.append(f'status=$?; [ "$status" -eq 0 ] || '
                       f'{{ echo {failed} "$status" >&2; exit "$status"; }}')
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    path, count = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="utf-8") as markdown:
        blocks = [block for block in fenced_blocks(markdown.read()) if block.info == MARK]
    try:
        for block in blocks:
            if not block.closed:
                raise Refused(f"line {block.line}: the block marked {' '.join(MARK)} "
                              "is never closed")
        if len(blocks) != count:
            raise Refused(f"{len(blocks)} blocks marked ```{' '.join(MARK)}, expected {count}")
        print(script(path, blocks))
    except Refused as refused:
        sys.exit(f"{path}: {refused}")


if __name__ == "__main__":
    main()
