"""Prints the code blocks of a Markdown file that are marked to be run by
CI, fenced as ```sh ci, as one shell script that runs them in document
order in the same shell and stops, with its status, at the first command
that fails. Other blocks, ```sh ones included, are never run.

usage: readme_blocks.py FILE COUNT

FILE must hold exactly COUNT marked blocks. The script checks the status
after each command of a block, and the first that fails stops it with
its status, naming its line (bash's -e would not stop at a failure in the
middle of a chain joined by && or ||, and would name nothing). A command
may go on over several lines that end in \\, &&, || or |; its status is
checked after its last. So that the check never lands inside a compound
command, or misses a failure, a command must be a pipeline or a chain of
pipelines joined by && and ||, complete on its own: a line that opens or
belongs to a compound command (if, for, while, until, case, select, {, a
function), a here-document, a ; or a lone & is refused, naming the line.
"""

import re
import shlex
import subprocess
import sys

MARK = ["sh", "ci"]
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})(.*)$")
# A line that ends in one of these goes on to the next.
CONTINUED = ("\\", "&&", "||", "|")
# Words that open, go on with or close a compound command when they stand
# where a command name does.
COMPOUND = {"if", "then", "elif", "else", "fi", "for", "while", "until", "do", "done",
            "case", "esac", "select", "function", "{", "}", "((", "coproc"}
# The tokens after which a command name stands.
BEFORE_COMMAND = {"&&", "||", "|", "|&", "(", "$(", "!"}
# bash's operators, the longest first. A redirection such as 2>&1 or &>
# holds an & that does not send a command to the background.
OPERATOR = re.compile(r"&>>|<<<|<<-|\|\||&&|;;|\|&|&>|>&|<&|>>|<<|>\||<>|[|&;()<>]")


class Refused(Exception):
    """The file cannot be turned into the script; says where and why."""


def marked_blocks(lines):
    """The marked blocks of a Markdown file's lines, in order: for each,
    the number of its first line and its lines."""
    blocks, fence, start, body, marked = [], None, 0, [], False
    for number, line in enumerate(lines, 1):
        if fence is None:
            match = FENCE.match(line)
            # A backtick fence's info string holds no backtick.
            if match and not (match.group(1)[0] == "`" and "`" in match.group(2)):
                fence, start, body = match.group(1), number + 1, []
                marked = match.group(2).split() == MARK
        elif closes(fence, line):
            if marked:
                blocks.append((start, body))
            fence = None
        else:
            body.append(line)
    if fence is not None and marked:
        raise Refused(f"line {start - 1}: the block marked {' '.join(MARK)} is never closed")
    return blocks


def closes(fence, line):
    """Whether line closes the block opened by fence: the same character,
    at least as many times, and nothing after it."""
    match = FENCE.match(line)
    return bool(match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence)
                and not match.group(2).strip())


def commands(start, body):
    """The commands of a block: for each, the number of its last line and
    its lines. Blank lines and comments are commands of their own that are
    not checked (None in place of the number)."""
    pending = []
    for number, line in enumerate(body, start):
        text = line.strip()
        if not pending and (not text or text.startswith("#")):
            yield None, [line]
            continue
        pending.append(line)
        if not text.endswith(CONTINUED):
            yield number, pending
            pending = []
    if pending:
        raise Refused(f"line {start + len(body) - 1}: the block ends inside a command: "
                      f"{pending[-1].strip()}")


def words(command):
    """The words of a command and its operators, outside quotes, as bash
    splits them; a comment ends it."""
    tokens, word, quote, i = [], "", None, 0
    while i < len(command):
        char = command[i]
        if quote:
            word += char
            if char == "\\" and quote == '"':
                word += command[i + 1:i + 2]
                i += 1
            elif char == quote:
                quote = None
        elif char == "\\":
            word += command[i:i + 2]
            i += 1
        elif char in "'\"":
            quote, word = char, word + char
        elif char == "#" and not word:
            break
        elif command.startswith("$(", i):
            # A command substitution, $( ), or an arithmetic one, $(( )).
            if word:
                tokens.append(word)
                word = ""
            tokens.append("$((" if command.startswith("$((", i) else "$(")
            i += len(tokens[-1]) - 1
        elif char.isspace() or char in "|&;()<>":
            if word:
                tokens.append(word)
                word = ""
            operator = OPERATOR.match(command, i)
            if operator:
                tokens.append(operator.group())
                i += len(operator.group()) - 1
        else:
            word += char
        i += 1
    if word:
        tokens.append(word)
    return tokens


def refusal(command):
    """Why a command cannot be checked as a whole, or None."""
    tokens = words(command.replace("\\\n", ""))
    at_command = True
    for token, following in zip(tokens, tokens[1:] + [None]):
        if token in (";", "&", ";;"):
            return f"'{token}' would keep the status of what comes before it from being checked"
        if token in ("<<", "<<-"):
            return "a here-document's lines would be taken for commands"
        if at_command:
            opener = "((" if (token, following) == ("(", "(") else token
            if opener in COMPOUND:
                return f"'{opener}' belongs to a compound command"
            if following == "(" and token != "(":
                return "a function definition"
        at_command = token in BEFORE_COMMAND
    check = subprocess.run(["bash", "-n"], input=command, text=True, capture_output=True,
                           check=False, timeout=60)
    if check.returncode != 0:
        return "bash cannot parse it on its own: " + check.stderr.strip().replace("\n", "; ")
    return None


def script(path, blocks):
    """The shell script that runs the blocks."""
    out = ["set -o pipefail"]
    for block, (start, body) in enumerate(blocks, 1):
        out.append("echo " + shlex.quote(f"-- {path}: block {block} (line {start})"))
        for last, lines in commands(start, body):
            out.extend(lines)
            if last is None:
                continue
            reason = refusal("\n".join(lines))
            if reason:
                raise Refused(f"line {last}: {lines[-1].strip()}: {reason}; a command that "
                              f"CI runs is a pipeline or a chain of them joined by && or ||")
            failed = shlex.quote(f"{path}:{last}: failed with status")
            out.append(f"status=$?; [ \"$status\" -eq 0 ] || "
                       f"{{ echo {failed} \"$status\" >&2; exit \"$status\"; }}")
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    path, count = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="utf-8") as markdown:
        lines = markdown.read().split("\n")
    try:
        blocks = marked_blocks(lines)
        if len(blocks) != count:
            raise Refused(f"{len(blocks)} blocks marked ```{' '.join(MARK)}, expected {count}")
        print(script(path, blocks))
    except Refused as refused:
        sys.exit(f"{path}: {refused}")


if __name__ == "__main__":
    main()
