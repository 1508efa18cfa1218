#!/usr/bin/env python3
"""Runs the examples that the documents show, each in a fresh folder, and
checks that every command prints exactly what is shown.

usage: examples.py PROGRAM DOCUMENT... [--launcher WORD]... [--windows]

--launcher runs PROGRAM through another program (such as an emulator),
each --launcher giving one word of its command;
--windows says that PROGRAM is the Windows program, which runs the cmd
sessions only (the POSIX ones show the POSIX program's messages); the
documents must hold at least one.

An example is a session: commands and what they print, as a terminal
shows them.

- Markdown: a fenced block whose info string is "console" is a POSIX
  shell session, one whose info string is "doscon" a Windows cmd session.
  Any other block whose first line looks like a prompt is an error, so
  that no session goes unchecked.
- A manual page (mdoc): a literal display (.Bd -literal ... .Ed) whose
  first line is a prompt is a session, and every display in EXAMPLES (in
  the Korean page, 예제) must be one. Its text is read as roff shows it:
  \\e is a backslash, \\[uXXXX] the character U+XXXX, \\& nothing; any
  other escape is an error.

A POSIX session: a line that begins with "$ " holds a command, and the
lines up to the next such line are what it prints, standard output and
standard error together. Each command runs alone in `sh -c`, with PROGRAM first on PATH as
`wordfilter`; only files and the current folder (`cd`) carry over from one
command to the next. A command may start a job in
the background (a writer on a named pipe): the command is done once every
process it started has closed its output, and one that has not within
COMMAND_SECONDS fails, its processes killed. The text shown stands for its
UTF-8 bytes, and each line end for LF or CR LF, which a terminal shows
alike: the output is compared once each CR LF in it is taken as LF.

A cmd session: a line "C:\\FOLDER>COMMAND" is cmd's prompt and a command;
cmd prints an empty line before each prompt but the first, which belongs
to no command. Two commands are known: `wordfilter` runs PROGRAM, and
`type FILE` shows a file. The console is on code page 949: the text shown
stands for its CP949 bytes, and each line end for exactly CR LF.

A session starts in an empty folder, but for one that makes a named pipe
(`mkfifo`): it starts in a folder that holds an Input.txt already, as a
reader's folder would, and must leave that file as it was. No session may
leave a named pipe behind. If its first command shows
Input.txt (`cat Input.txt`, `type Input.txt`), Input.txt is first written
to hold what that command shows: UTF-8 text with LF line ends in a POSIX
session, CP949 text with CR LF line ends in a cmd session.
"""
import argparse
import os
import re
import shlex
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from markdown_fences import fenced_blocks  # noqa: E402
from wordfilter_support import (add_program_arguments, program_command,  # noqa: E402
                                require_tools, run_checks)

SH_PROMPT = "$ "
# The heading of the section EXAMPLES, in each language's page.
EXAMPLES_HEADINGS = {"EXAMPLES", "예제"}
# How long a command may run, whatever it left in the background.
COMMAND_SECONDS = 120
CMD_PROMPT = re.compile(r"[A-Z]:\\[^>]*>(.*)")
ROFF_ESCAPE = re.compile(r"\\(e|&|\[u([0-9A-F]{4,5})\]|.)")


class DocumentError(Exception):
    pass


class Session:
    def __init__(self, document, line, kind, lines):
        self.where = f"{document}:{line}"
        self.kind = kind  # "sh" or "cmd"
        self.lines = lines


def looks_like_prompt(line):
    return line.startswith(SH_PROMPT) or CMD_PROMPT.fullmatch(line) is not None


def markdown_sessions(path, text):
    sessions = []
    for block in fenced_blocks(text):
        if not block.closed:
            raise DocumentError(f"{path}:{block.line}: the block is not closed")
        kind = {"console": "sh", "doscon": "cmd"}.get(block.info[0] if block.info else "")
        if kind:
            sessions.append(Session(path, block.line, kind, block.lines))
        elif block.lines and looks_like_prompt(block.lines[0]):
            raise DocumentError(f"{path}:{block.line}: a session not marked as console or doscon")
    return sessions


def roff_text(where, line):
    if line.startswith((".", "'")):
        raise DocumentError(f"{where}: a request inside a session: {line!r}")

    def replace(match):
        if match.group(1) == "e":
            return "\\"
        if match.group(1) == "&":
            return ""
        if match.group(2):
            return chr(int(match.group(2), 16))
        raise DocumentError(f"{where}: an escape this test does not read: {match.group(0)!r}")

    return ROFF_ESCAPE.sub(replace, line)


def mdoc_sessions(path, text):
    sessions = []
    section = None
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(".Sh "):
            section = line[4:].strip()
        if not line.startswith(".Bd -literal"):
            i += 1
            continue
        start = i + 2  # the first line of the display, counted from 1
        i += 1
        body = []
        while i < len(lines) and lines[i] != ".Ed":
            body.append(roff_text(f"{path}:{i + 1}", lines[i]))
            i += 1
        if i == len(lines):
            raise DocumentError(f"{path}:{start - 1}: the display is not closed")
        i += 1
        if body and body[0].startswith(SH_PROMPT):
            sessions.append(Session(path, start, "sh", body))
        elif body and CMD_PROMPT.fullmatch(body[0]):
            sessions.append(Session(path, start, "cmd", body))
        elif section in EXAMPLES_HEADINGS:
            raise DocumentError(f"{path}:{start}: a display in EXAMPLES that is not a session")
    return sessions


def read_sessions(path):
    with open(path, encoding="utf-8") as document:
        text = document.read()
    name = os.path.basename(path)
    if name.endswith(".md"):
        sessions = markdown_sessions(name, text)
    else:
        sessions = mdoc_sessions(name, text)
    if not sessions:
        raise DocumentError(f"{name}: no session found")
    return sessions


def sh_steps(session):
    """[(command, [shown line, ...]), ...]"""
    steps = []
    for line in session.lines:
        if line.startswith(SH_PROMPT):
            steps.append((line[len(SH_PROMPT):], []))
        elif steps:
            steps[-1][1].append(line)
        else:
            raise DocumentError(f"{session.where}: output before the first command")
    return steps


def cmd_steps(session):
    steps = []
    for line in session.lines:
        prompt = CMD_PROMPT.fullmatch(line)
        if not prompt:
            if not steps:
                raise DocumentError(f"{session.where}: output before the first command")
            steps[-1][1].append(line)
            continue
        if steps:
            if not steps[-1][1] or steps[-1][1][-1] != "":
                raise DocumentError(f"{session.where}: cmd prints an empty line before "
                                    f"the prompt {line!r}")
            steps[-1][1].pop()
        steps.append((prompt.group(1), []))
    if steps and steps[-1][0] == "":
        steps.pop()  # the prompt that waits for the next command
    return steps


def write_shown_input(folder, session, steps):
    command, shown = steps[0]
    if (session.kind, command) == ("sh", "cat Input.txt"):
        data = "".join(line + "\n" for line in shown).encode("utf-8")
    elif (session.kind, command) == ("cmd", "type Input.txt"):
        data = "".join(line + "\r\n" for line in shown).encode("cp949")
    else:
        return
    with open(os.path.join(folder, "Input.txt"), "wb") as job:
        job.write(data)


# The job that a reader's folder holds before a session that makes a named
# pipe.
READERS_JOB = b"*\r\n1\r\nmine\r\n"


def same_file(path, data):
    try:
        with open(path, "rb") as held:
            return held.read() == data
    except OSError:
        return False


def named_pipes(folder):
    return [os.path.join(top, name) for top, folders, files in os.walk(folder)
            for name in folders + files if stat.S_ISFIFO(os.lstat(os.path.join(top, name)).st_mode)]


def run_sh(command, folder, env):
    """What command prints, standard error included, once every process it
    started has closed its output; None if that takes longer than
    COMMAND_SECONDS. It runs in a process group of its own, which is
    killed then, background jobs and all."""
    with subprocess.Popen(["sh", "-c", command], cwd=folder, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, start_new_session=True) as proc:
        try:
            return proc.communicate(timeout=COMMAND_SECONDS)[0]
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            return None


def check_sh(steps, folder, tools):
    failures = []
    where = os.path.join(tools, "folder")  # the folder the last command left
    with open(where, "w", encoding="utf-8") as left:
        left.write(folder + "\n")
    for command, shown in steps:
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C")
        printed = run_sh(f'{command}\npwd > {shlex.quote(where)}', folder, env)
        with open(where, encoding="utf-8") as left:
            folder = left.read().rstrip("\n")
        if printed is None:
            failures.append(f"$ {command}\n       did not end within {COMMAND_SECONDS} seconds")
            break  # the files that the next commands expect may be missing
        got = printed.replace(b"\r\n", b"\n")
        want = "".join(line + "\n" for line in shown).encode("utf-8")
        if got != want:
            failures.append(f"$ {command}\n       prints {got!r}\n     document {want!r}")
    return failures


def check_cmd(session, steps, folder, program):
    failures = []
    for command, shown in steps:
        words = command.split()
        if words in (["wordfilter"], ["wordfilter.exe"]):
            proc = subprocess.run(program, cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            got = proc.stdout
        elif len(words) == 2 and words[0] == "type":
            try:
                with open(os.path.join(folder, words[1]), "rb") as shown_file:
                    got = shown_file.read()
            except OSError as error:
                got = f"({error.strerror})".encode()
        else:
            raise DocumentError(f"{session.where}: a cmd command this test does not run: "
                                f"{command!r}")
        want = "".join(line + "\r\n" for line in shown).encode("cp949")
        if got != want:
            failures.append(f"{command}\n       prints {got!r}\n     document {want!r}")
    return failures


def check(session, program):
    steps = sh_steps(session) if session.kind == "sh" else cmd_steps(session)
    if not steps:
        raise DocumentError(f"{session.where}: a session without a command")
    with tempfile.TemporaryDirectory(prefix="wordfilter-doc-") as scratch:
        folder = os.path.join(scratch, "job")
        tools = os.path.join(scratch, "bin")
        os.mkdir(folder)
        os.mkdir(tools)
        wrapper = os.path.join(tools, "wordfilter")
        with open(wrapper, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\nexec " + " ".join(shlex.quote(part) for part in program)
                         + ' "$@"\n')
        os.chmod(wrapper, 0o755)
        write_shown_input(folder, session, steps)
        if session.kind == "cmd":
            return check_cmd(session, steps, folder, program)
        makes_pipe = any("mkfifo" in command for command, _ in steps)
        if makes_pipe:
            with open(os.path.join(folder, "Input.txt"), "wb") as job:
                job.write(READERS_JOB)
        failures = check_sh(steps, folder, tools)
        if makes_pipe and not same_file(os.path.join(folder, "Input.txt"), READERS_JOB):
            failures.append("the Input.txt that the folder held is changed or gone")
        failures += [f"{path} is left behind, a named pipe" for path in named_pipes(folder)]
        return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("documents", nargs="+")
    parser.add_argument("--windows", action="store_true")
    options = parser.parse_args()
    program = program_command(options)
    if not options.windows:
        # The POSIX sessions run in sh and show the message through iconv.
        require_tools("sh", "iconv")
    try:
        sessions = [session for path in options.documents for session in read_sessions(path)]
        if options.windows and not any(session.kind == "cmd" for session in sessions):
            raise DocumentError("no cmd session found, and --windows runs only those")
        return run_checks(
            sessions, lambda session: f"{session.where} ({session.kind} session)",
            lambda session: check(session, program),
            skip=lambda session: options.windows and session.kind == "sh")
    except DocumentError as error:
        print(f"error: {error}")
        return 1

if __name__ == "__main__":
    sys.exit(main())
