#!/usr/bin/env python3
"""Mutation testing of src/: seeds one small change at a time into the
program's sources, rebuilds, and runs the tests that exercise src/. A
change that leaves every test green is a survivor. Survivors that cannot
change what the program does are listed, each with its reason, in
.ci/mutation_harmless.txt, and so are the changes that overrun memory:
what those do in the release build depends on what lies past the
overrun, so they are judged by the suite built with AddressSanitizer
alone, which must catch them. Any other survivor fails the run, and so
does a listed change that the tests now catch or that no longer exists.

The changes, each made alone:
  - a comparison flipped: == and !=, < and >=, <= and >, > and <=, >= and <
  - a bound moved: < and <=, > and >=, back and forth
  - && for || and back
  - an integer constant one up and one down
  - a ! dropped
  - a statement deleted (calls, assignments, increments, return, break)
  - true for false and back
  - a return value swapped: a bool negated, an integer 0, a pointer
    nullptr, an enumerator the next of its enum
Comments, string and character literals and preprocessor lines are never
changed. Lines compiled only for Windows are not judged here: the Linux
build does not compile them (the Windows step tests that build).

usage:
  mutate.py [--quick [--sample FRACTION] [--seed N] | --only REGEX | --listed]
            [--build-dir DIR] [--write-survivors FILE] [--jobs N]
  mutate.py --list      print every change, one per line, and stop

By default every change runs. --quick runs every change to a line of src/
that differs from the last commit that touched the list, every listed
change, and a fixed-seed sample of the rest (--sample, --seed). The
source files are restored after each change, and the run checks at its
end that src/ holds exactly what it held at its start.
"""
import argparse
import bisect
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIST_FILE = ROOT / ".ci" / "mutation_harmless.txt"
DEFAULT_BUILD_DIR = "build/mutation"
DEFAULT_SAMPLE = 0.35
DEFAULT_SEED = 1

# Tests that exercise no line of src/, left out of the suite:
# manual_page* check the manual pages' text, program_preset how the
# program preset configures and links, and ci_* CI's own scripts.
NOT_SRC_TESTS = re.compile(r"manual_page.*|program_preset|ci_.*")

# A test that passes in BASE seconds gets this long under a change before
# it counts as hung (and the change as caught).
TIMEOUT_FACTOR = 10
TIMEOUT_MIN = 10.0


# --------------------------------------------------------------------------
# Reading C++: tokens without comments, literals kept whole, preprocessor
# lines blanked.

TOKEN_RE = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<num>\.?\d(?:[eEpP][+-]|[\w.'])*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<punct><<=|>>=|\.\.\.|->\*|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||
               \+=|-=|\*=|/=|%=|&=|\|=|\^=|\S)
    """,
    re.X | re.S,
)

INTEGER_RE = re.compile(r"^(0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*)([uUlLzZ]*)$")

ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
NOT_STATEMENT_STARTS = {
    "const", "constexpr", "static", "auto", "unsigned", "signed", "bool", "char", "int",
    "long", "short", "float", "double", "void", "struct", "class", "enum", "union", "using",
    "typedef", "namespace", "static_assert", "if", "for", "while", "do", "switch", "else",
    "case", "default", "goto", "try", "catch", "throw", "thread_local", "volatile",
}
INTEGER_TYPES = {
    "int", "long", "short", "unsigned", "signed", "size_t", "ptrdiff_t", "ssize_t",
    "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
    "intptr_t", "uintptr_t",
}
NEGATED = {"==": "!=", "!=": "==", "<": ">=", ">=": "<", ">": "<=", "<=": ">"}
BOUND = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}


@dataclass
class Token:
    kind: str
    text: str
    start: int
    end: int
    line: int


@dataclass
class Mutant:
    path: str       # relative to the project, with forward slashes
    function: str   # the enclosing function, or "-"
    line: int       # first line the change touches (1-based)
    last_line: int
    line_text: str  # that line, whitespace collapsed
    change: str     # what the change does
    start: int      # the span of the source replaced
    end: int
    replacement: str
    windows_only: bool
    occurrence: int = 1

    @property
    def key(self):
        text = f"{self.path}, {self.function}: `{self.line_text}` {self.change}"
        return text if self.occurrence == 1 else f"{text} #{self.occurrence}"


def blank_preprocessor(text):
    """Returns text with every preprocessor line (and its continuations)
    turned into spaces, and the directives with their line numbers."""
    out = []
    directives = []
    continuing = False
    for number, line in enumerate(text.split("\n"), start=1):
        if continuing or line.lstrip().startswith("#"):
            if not continuing:
                directives.append((number, line.strip()))
            continuing = line.endswith("\\")
            out.append(" " * len(line))
        else:
            out.append(line)
    return "\n".join(out), directives


def windows_only_lines(directives, line_count):
    """The set of lines that only a Windows build compiles: those under
    #ifdef _WIN32 (or #if defined(_WIN32)), or under the #else of
    #ifndef _WIN32."""
    frames = []  # per open #if: "win", "posix" or "other"
    marks = []   # (line, windows-only from here on)
    for number, directive in directives:
        words = directive[1:].strip()
        name = words.split()[0] if words.split() else ""
        rest = words[len(name):].strip()
        if name in ("if", "ifdef", "ifndef"):
            if name == "ifdef" and rest == "_WIN32" or name == "if" and re.fullmatch(
                    r"defined\s*\(?\s*_WIN32\s*\)?", rest):
                frames.append("win")
            elif name == "ifndef" and rest == "_WIN32" or name == "if" and re.fullmatch(
                    r"!\s*defined\s*\(?\s*_WIN32\s*\)?", rest):
                frames.append("posix")
            else:
                frames.append("other")
        elif name == "else" and frames:
            frames[-1] = {"win": "posix", "posix": "win"}.get(frames[-1], "other")
        elif name == "elif" and frames:
            frames[-1] = "other"
        elif name == "endif" and frames:
            frames.pop()
        marks.append((number, "win" in frames))
    windows = set()
    state = False
    mark_index = 0
    for number in range(1, line_count + 1):
        while mark_index < len(marks) and marks[mark_index][0] == number:
            state = marks[mark_index][1]
            mark_index += 1
        if state:
            windows.add(number)
    return windows


def tokenize(text):
    code, directives = blank_preprocessor(text)
    line_starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n"]
    tokens = []
    for match in TOKEN_RE.finditer(code):
        kind = match.lastgroup
        if kind in ("ws", "comment"):
            continue
        if kind == "raw":
            kind = "str"
        line = bisect.bisect_right(line_starts, match.start())
        tokens.append(Token(kind, match.group(), match.start(), match.end(), line))
    return tokens, directives


def template_brackets(tokens):
    """Indexes of the < and > that enclose template arguments."""
    marked = set()
    allowed = {"::", "*", "&", ","}
    for i, token in enumerate(tokens):
        if token.text != "<" or i == 0 or tokens[i - 1].kind != "id":
            continue
        depth = 0
        for j in range(i + 1, min(len(tokens), i + 40)):
            t = tokens[j]
            if t.text == "<":
                depth += 1
            elif t.text == ">":
                if depth == 0:
                    marked.update((i, j))
                    break
                depth -= 1
            elif not (t.kind in ("id", "num") or t.text in allowed):
                break
    return marked


def matching(tokens, i, open_text, close_text):
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j].text == open_text:
            depth += 1
        elif tokens[j].text == close_text:
            depth -= 1
            if depth == 0:
                return j
    raise ValueError(f"unbalanced {open_text} at line {tokens[i].line}")


def find_enums(tokens):
    """Maps each enum's name to its enumerators, in order."""
    enums = {}
    for i, token in enumerate(tokens):
        if token.text != "enum":
            continue
        j = i + 1
        if j < len(tokens) and tokens[j].text in ("class", "struct"):
            j += 1
        if j >= len(tokens) or tokens[j].kind != "id":
            continue
        name = tokens[j].text
        while j < len(tokens) and tokens[j].text not in ("{", ";"):
            j += 1
        if j >= len(tokens) or tokens[j].text != "{":
            continue
        close = matching(tokens, j, "{", "}")
        members = []
        expect = True
        depth = 0
        for t in tokens[j + 1:close]:
            if t.text in ("(", "{", "["):
                depth += 1
            elif t.text in (")", "}", "]"):
                depth -= 1
            elif depth == 0 and t.text == ",":
                expect = True
            elif depth == 0 and expect and t.kind == "id":
                members.append(t.text)
                expect = False
        if len(members) > 1:
            enums[name] = members
    return enums


@dataclass
class Function:
    name: str
    return_type: list
    body_open: int
    body_close: int


def function_head(tokens, start, brace):
    """For the body opening at tokens[brace], whose declaration starts at
    tokens[start]: the function's name and its return type's tokens."""
    k = brace - 1
    while tokens[k].text != ")":  # past const, noexcept
        k -= 1
    k = matching_back(tokens, k)
    qualifiers = {"static", "constexpr", "inline", "extern"}
    return_type = [t.text for t in tokens[start:k - 1] if t.text not in qualifiers]
    return tokens[k - 1].text, return_type


def matching_back(tokens, close):
    """The index of the '(' that the ')' at close closes."""
    depth = 0
    for k in range(close, -1, -1):
        if tokens[k].text == ")":
            depth += 1
        elif tokens[k].text == "(":
            depth -= 1
            if depth == 0:
                return k
    raise ValueError(f"unbalanced ) at line {tokens[close].line}")


def find_functions(tokens):
    """Every function body outside another function: its name, its return
    type's tokens and the indexes of its braces. The braces of namespaces
    and types are passed into; those of initializers are passed over."""
    functions = []
    start = 0  # first token of the current declaration
    i = 0
    while i < len(tokens):
        text = tokens[i].text
        if text == "{":
            head = [t.text for t in tokens[start:i]]
            opens_scope = "namespace" in head or "extern" in head or (
                any(w in head for w in ("struct", "class", "union", "enum")) and "(" not in head)
            if not opens_scope:
                close = matching(tokens, i, "{", "}")
                if i > 0 and tokens[i - 1].text in (")", "const", "noexcept"):
                    functions.append(Function(*function_head(tokens, start, i), i, close))
                    start = close + 1
                i = close + 1
                continue
            start = i + 1
        elif text in ("}", ";"):
            start = i + 1
        i += 1
    return functions


def statements(tokens, first, last):
    """The simple statements within tokens[first:last]: (start, end) index
    pairs, end being the index of the ';'."""
    found = []
    i = first
    while i < last:
        t = tokens[i]
        if t.text in ("{", "}", ";", "else", "do"):
            i += 1
        elif t.text in ("case", "default"):
            while i < last and tokens[i].text != ":":
                i += 1
            i += 1
        elif t.text in ("if", "while", "for", "switch"):
            i = matching(tokens, i + 1, "(", ")") + 1
        else:
            j = i
            depth = 0
            while j < last and not (depth == 0 and tokens[j].text == ";"):
                if tokens[j].text in ("(", "{", "["):
                    depth += 1
                elif tokens[j].text in (")", "}", "]"):
                    depth -= 1
                j += 1
            found.append((i, j))
            i = j + 1
    return found


def deletable(tokens, start, end):
    first = tokens[start]
    if first.text in ("return", "break", "continue", "++", "--", "*"):
        return True
    if first.text == "(" and end - start > 2 and tokens[start + 1].text == "void":
        return True
    if first.kind != "id" or first.text in NOT_STATEMENT_STARTS:
        return False
    i = start + 1
    while i < end:
        t = tokens[i]
        if t.text in ("::", ".", "->") and i + 1 < end and tokens[i + 1].kind == "id":
            i += 2
        elif t.text == "[":
            i = matching(tokens, i, "[", "]") + 1
        else:
            break
    return i < end and (tokens[i].text in ASSIGNMENTS or tokens[i].text in ("(", "++", "--"))


def integer_neighbours(text):
    """The constants one up and one down, as source text."""
    match = INTEGER_RE.match(text)
    if not match:
        return []
    digits, suffix = match.groups()
    plain = digits.replace("'", "")
    if plain[:2].lower() in ("0x", "0b"):
        value = int(plain, 0)
    else:
        value = int(plain, 8 if plain.startswith("0") and len(plain) > 1 else 10)
    if digits[:2] in ("0x", "0X"):
        shown = lambda v: f"0x{v:X}" if v >= 0 else f"(-0x{-v:X})"
    else:
        shown = lambda v: str(v) if v >= 0 else f"(-{-v})"
    return [(f"'{text}' -> '{value + 1}'", shown(value + 1) + suffix),
            (f"'{text}' -> '{value - 1}'", shown(value - 1) + suffix)]


def token_changes(tokens, templates):
    """The changes of single tokens: (index, what, replacement)."""
    for i, t in enumerate(tokens):
        if t.kind == "num":
            for change, replacement in integer_neighbours(t.text):
                yield i, change, replacement
        elif t.kind == "id" and t.text in ("true", "false"):
            other = "false" if t.text == "true" else "true"
            yield i, f"'{t.text}' -> '{other}'", other
        elif t.kind == "punct" and i not in templates:
            if t.text in NEGATED:
                yield i, f"'{t.text}' -> '{NEGATED[t.text]}'", NEGATED[t.text]
            if t.text in BOUND:
                yield i, f"'{t.text}' -> '{BOUND[t.text]}'", BOUND[t.text]
            if t.text in ("&&", "||"):
                other = "||" if t.text == "&&" else "&&"
                yield i, f"'{t.text}' -> '{other}'", other
            if t.text == "!":
                yield i, "drop '!'", ""


def return_swaps(tokens, start, end, function, enums):
    """The swapped values of the statement `return EXPRESSION;` at
    tokens[start:end + 1]: (what, first token, last token, replacement)."""
    expression = tokens[start + 1:end]
    texts = [t.text for t in expression]
    first, last = start + 1, end - 1
    rtype = function.return_type
    if rtype and rtype[-1] == "*":
        if texts != ["nullptr"]:
            yield "return value -> 'nullptr'", first, last, "nullptr"
    elif rtype == ["bool"]:
        if texts not in (["true"], ["false"]):
            yield "return value negated", first, last, None
    elif rtype and rtype[-1] in INTEGER_TYPES:
        literal = len(texts) == 1 and expression[0].kind == "num" or (
            len(texts) == 2 and texts[0] == "-" and expression[1].kind == "num")
        if not literal:
            yield "return value -> '0'", first, last, "0"
    for k in range(len(expression) - 2):
        name, colons, member = expression[k:k + 3]
        if colons.text == "::" and name.text in enums and member.text in enums[name.text]:
            members = enums[name.text]
            following = members[(members.index(member.text) + 1) % len(members)]
            yield (f"return value '{name.text}::{member.text}' -> '{name.text}::{following}'",
                   first + k + 2, first + k + 2, following)


def mutants_of(path, text, enums):
    """Every change of one file, in the order of the source."""
    tokens, directives = tokenize(text)
    lines = text.split("\n")
    windows = windows_only_lines(directives, len(lines))
    functions = find_functions(tokens)
    owner = {}
    for f in functions:
        for i in range(f.body_open, f.body_close + 1):
            owner[i] = f
    found = []

    def add(first, last, change, start, end, replacement, line_of=None):
        f = owner.get(first)
        line = tokens[first if line_of is None else line_of].line
        found.append(Mutant(
            path=path, function=f.name if f else "-", line=line,
            last_line=tokens[last].line, line_text=" ".join(lines[line - 1].split()),
            change=change, start=start, end=end, replacement=replacement,
            windows_only=line in windows))

    for i, change, replacement in token_changes(tokens, template_brackets(tokens)):
        add(i, i, change, tokens[i].start, tokens[i].end, replacement)
    for f in functions:
        for start, end in statements(tokens, f.body_open + 1, f.body_close):
            if deletable(tokens, start, end):
                add(start, end, "delete statement", tokens[start].start, tokens[end].end, "{}")
            if tokens[start].text != "return" or end == start + 1:
                continue
            for change, first, last, replacement in return_swaps(tokens, start, end, f, enums):
                span = text[tokens[first].start:tokens[last].end]
                add(start, end, change, tokens[first].start, tokens[last].end,
                    f"!({span})" if replacement is None else replacement, line_of=start)

    found.sort(key=lambda m: (m.start, m.end))
    seen = {}
    for m in found:
        base = (m.function, m.line_text, m.change)
        seen[base] = seen.get(base, 0) + 1
        m.occurrence = seen[base]
    return found


def source_files():
    return sorted(p for p in (ROOT / "src").rglob("*") if p.suffix in (".cpp", ".h", ".hpp", ".cc"))


def all_mutants():
    """Every change of src/, and each file's text keyed by its path."""
    texts = {p.relative_to(ROOT).as_posix(): p.read_text(encoding="utf-8")
             for p in source_files()}
    enums = {}
    for text in texts.values():
        enums.update(find_enums(tokenize(text)[0]))
    mutants = []
    for path, text in texts.items():
        mutants.extend(mutants_of(path, text, enums))
    return mutants, texts


# --------------------------------------------------------------------------
# The list of survivors.
#
# Each entry names a change by its file, its function, the text of its
# line and what it does (and #N when the same change recurs on the same
# text), under a line giving its group and reason:
#   why: REASON    the change cannot alter what the program does
#   asan: REASON   the change overruns memory, so the release build may
#                  or may not show it (that depends on what lies past the
#                  overrun); it is judged in the suite built with
#                  AddressSanitizer (the asan preset), which must catch it
# A reason may go on over lines that start with "+ ".

ENTRY_RE = re.compile(r"^(\S+), (\S+): `(.*)` (.+?)(?: #(\d+))?$")


@dataclass
class Listing:
    group: str   # "why" or "asan"
    reason: str


def read_list(path):
    """Returns {key: Listing} from the list file, and its problems."""
    listed = {}
    current = None
    problems = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        group, colon, reason = line.partition(":")
        if colon and group in ("why", "asan"):
            current = Listing(group, reason.strip())
            continue
        if line.startswith("+ ") and current is not None:
            current.reason += " " + line[2:].strip()
            continue
        if not ENTRY_RE.match(line) or current is None:
            problems.append(f"{path.name}:{number}: not an entry under a 'why:' or 'asan:' "
                            f"line: {raw}")
        elif line in listed:
            problems.append(f"{path.name}:{number}: listed twice: {raw}")
        else:
            listed[line] = current
    return listed, problems


# --------------------------------------------------------------------------
# Building and running the suite.

class Interrupted(Exception):
    pass


def on_signal(signum, frame):
    raise Interrupted(f"signal {signum}")


def run_quiet(command, cwd=None, env=None, timeout=None):
    """Runs command in a process group of its own; on timeout the whole
    group is killed. Returns (status or None on timeout, output, seconds)."""
    began = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
        status = process.returncode
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        status = None
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise
    return status, output.decode(errors="replace"), time.monotonic() - began


@dataclass
class SuiteTest:
    name: str
    command: list
    cwd: str
    env: dict
    skip_code: int = None
    base: float = 0.0


class Build:
    """A build folder configured from a preset, and the suite it runs."""

    def __init__(self, preset, folder, jobs):
        self.preset = preset
        self.folder = (ROOT / folder).resolve()
        self.jobs = jobs
        self.targets = ["all"]
        self.suite = []

    def prepare(self):
        """Configures and builds the unchanged sources, finds the suite and
        times it; returns an error message or None."""
        status, output, _ = run_quiet(
            ["cmake", "--preset", self.preset, "-B", str(self.folder),
             # The test programs are not run at build time to list their
             # tests: a change could crash them there.
             "-DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST"], cwd=ROOT)
        if status != 0:
            return f"configuring {self.folder} failed:\n{output}"
        ok, output, _ = self.build()
        if not ok:
            return f"the unchanged sources do not build in {self.folder}:\n{output}"
        error = self.discover()
        if error:
            return error
        self.targets = self.programs()
        return self.time_suite()

    def build(self):
        status, output, seconds = run_quiet(
            ["cmake", "--build", str(self.folder), "-j", str(self.jobs), "--target",
             *self.targets], cwd=ROOT, timeout=1200)
        return status == 0, output, seconds

    def discover(self):
        """The ctest tests that exercise src/; each GoogleTest program
        once, stopping at its first failure, in place of a test per case."""
        status, output, _ = run_quiet(["ctest", "--test-dir", str(self.folder),
                                       "--show-only=json-v1"], cwd=ROOT)
        if status != 0:
            return f"ctest could not list the tests of {self.folder}:\n{output}"
        suite = {}
        for test in json.loads(output)["tests"]:
            if NOT_SRC_TESTS.fullmatch(test["name"]):
                continue
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            env = dict(os.environ)
            for assignment in properties.get("ENVIRONMENT", []):
                name, _, value = assignment.partition("=")
                env[name] = value
            command = test["command"]
            cwd = properties.get("WORKING_DIRECTORY", str(self.folder))
            if any(a.startswith("--gtest_filter=") for a in command):
                program = command[0]
                if program not in suite:
                    suite[program] = SuiteTest(
                        Path(program).name,
                        [program, "--gtest_fail_fast", "--gtest_brief=1"], cwd, env)
            else:
                suite[test["name"]] = SuiteTest(test["name"], command, cwd, env,
                                                properties.get("SKIP_RETURN_CODE"))
        if not suite:
            return f"ctest lists no test in {self.folder} that exercises src/"
        self.suite = list(suite.values())
        return None

    def programs(self):
        """The targets the suite runs: every program of the build folder
        that a test's command names."""
        targets = set()
        for test in self.suite:
            for word in test.command:
                p = Path(word)
                if p.is_absolute() and p.is_relative_to(self.folder) and os.access(p, os.X_OK):
                    targets.add(p.name)
        return sorted(targets) or ["all"]

    def time_suite(self):
        """Runs the suite on the unchanged sources, which must pass, and
        orders it fastest first."""
        for test in self.suite:
            status, output, seconds = run_quiet(test.command, cwd=test.cwd, env=test.env,
                                                timeout=600)
            if status != 0 and status != test.skip_code:
                return f"{test.name} fails on the unchanged sources in {self.folder}:\n{output}"
            test.base = seconds
        self.suite.sort(key=lambda t: t.base)
        return None

    def run_suite(self):
        """Runs the suite until a test fails. Returns None if every test
        passed, else what caught the change."""
        for test in self.suite:
            limit = max(TIMEOUT_MIN, TIMEOUT_FACTOR * test.base)
            status, _, _ = run_quiet(test.command, cwd=test.cwd, env=test.env, timeout=limit)
            if status is None:
                return f"{test.name} (hung, killed after {limit:.0f} s)"
            if status != 0 and status != test.skip_code:
                return test.name
        return None


# --------------------------------------------------------------------------
# Choosing what runs.

def changed_lines(list_file):
    """{path: set of lines, or None for all} of src/ that differ from the
    last commit that touched the list, and that commit; (None, None) if
    git cannot say."""
    rel = list_file.relative_to(ROOT).as_posix()
    try:
        base = subprocess.run(["git", "log", "-1", "--format=%H", "--", rel], cwd=ROOT,
                              capture_output=True, text=True, check=True).stdout.strip()
        if not base:
            return None, None
        diff = subprocess.run(["git", "diff", "-U0", "--no-color", "--no-ext-diff", base,
                               "--", "src"], cwd=ROOT, capture_output=True, text=True,
                              check=True).stdout
        untracked = subprocess.run(["git", "ls-files", "--others", "--exclude-standard",
                                    "--", "src"], cwd=ROOT, capture_output=True, text=True,
                                   check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None, None
    changed = {}
    path = None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            path = line[6:] if line.startswith("+++ b/") else None
        elif line.startswith("@@") and path:
            match = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            first, count = int(match.group(1)), int(match.group(2) or "1")
            # A hunk that only removes lines marks the lines around the cut.
            span = range(first, first + count) if count else range(first, first + 2)
            changed.setdefault(path, set()).update(span)
    for name in untracked:
        changed[name] = None
    return changed, base[:12]


def touches(mutant, changed):
    if mutant.path not in changed:
        return False
    lines = changed[mutant.path]
    return lines is None or any(n in lines for n in range(mutant.line, mutant.last_line + 1))


def plural(count, noun):
    """COUNT NOUN, with an s unless COUNT is 1."""
    return f"{count} {noun}" if count == 1 else f"{count} {noun}s"


def select(mutants, listed, args):
    """The mutants to run and a sentence saying how they were chosen."""
    runnable = [m for m in mutants if not m.windows_only]
    if args.only:
        pattern = re.compile(args.only)
        return [m for m in runnable if pattern.search(m.key)], f"matching {args.only!r}"
    if args.listed:
        return [m for m in runnable if m.key in listed], "the listed ones"
    if not args.quick:
        return runnable, "every change"
    changed, base = changed_lines(args.list_file)
    if changed is None:
        return runnable, "every change (git names no commit of the list)"
    must = [m for m in runnable if touches(m, changed) or m.key in listed]
    rest = [m for m in runnable if not (touches(m, changed) or m.key in listed)]
    sample = random.Random(args.seed).sample(rest, round(len(rest) * args.sample))
    keep = {id(m) for m in must + sample}
    how = (f"{len(must)} on lines changed since {base} or listed, and a sample "
           f"(seed {args.seed}) of {len(sample)} of the other {len(rest)}")
    return [m for m in runnable if id(m) in keep], how


# --------------------------------------------------------------------------
# Running the changes.

@dataclass
class Outcome:
    mutant: Mutant
    result: str            # "caught", "survived", "uncompiled"
    by: str = ""
    build_seconds: float = 0.0
    test_seconds: float = 0.0


def write_source(path, text):
    target = ROOT / path
    if target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")


def try_mutant(mutant, original, build):
    """Builds and tests one change; the source file is restored whatever
    happens."""
    try:
        write_source(mutant.path,
                     original[:mutant.start] + mutant.replacement + original[mutant.end:])
        ok, output, build_seconds = build.build()
        if not ok:
            return Outcome(mutant, "uncompiled", first_error(output),
                           build_seconds=build_seconds)
        began = time.monotonic()
        by = build.run_suite()
        return Outcome(mutant, "caught" if by else "survived", by or "", build_seconds,
                       time.monotonic() - began)
    finally:
        write_source(mutant.path, original)


def first_error(output):
    """The compiler's first error, to show why a change did not build."""
    for line in output.splitlines():
        match = re.search(r"\berror: (.*)", line)
        if match:
            return match.group(1).strip()[:100]
    return "the build failed"


def report_progress(number, total, outcome, tag=""):
    word = {"survived": "SURVIVED", "uncompiled": "no build"}.get(outcome.result, "caught  ")
    detail = ""
    if outcome.by:
        detail = f" ({outcome.by})" if outcome.result == "uncompiled" else f" by {outcome.by}"
    print(f"[{tag}{number:3}/{total}] {word} {outcome.build_seconds + outcome.test_seconds:5.1f} s "
          f"{outcome.mutant.key}{detail}", flush=True)


def git_src_state():
    """What git says of src/: its status and its diff, to compare after."""
    try:
        status = subprocess.run(["git", "status", "--porcelain", "--", "src"], cwd=ROOT,
                                capture_output=True, text=True, check=True)
        diff = subprocess.run(["git", "diff", "--", "src"], cwd=ROOT, capture_output=True,
                              text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return status.stdout + diff.stdout


def run_all(chosen, listed, originals, args):
    """Runs chosen in the release build, then those listed in the asan
    group in the sanitizer build, whatever the release build made of
    them. Returns (outcomes, asan outcomes) or an error message."""
    release = Build("release", args.build_dir, args.jobs)
    error = release.prepare()
    if error:
        return error
    print("mutation: suite, fastest first: " +
          ", ".join(f"{t.name} {t.base:.2f} s" for t in release.suite), flush=True)
    outcomes = []
    for number, mutant in enumerate(chosen, start=1):
        outcomes.append(try_mutant(mutant, originals[mutant.path], release))
        report_progress(number, len(chosen), outcomes[-1])
    asan_outcomes = []
    under_asan = [o.mutant for o in outcomes if o.result != "uncompiled" and
                  o.mutant.key in listed and listed[o.mutant.key].group == "asan"]
    if under_asan:
        sanitized = Build("asan", args.build_dir + "-asan", args.jobs)
        error = sanitized.prepare()
        if error:
            return error
        for number, mutant in enumerate(under_asan, start=1):
            asan_outcomes.append(try_mutant(mutant, originals[mutant.path], sanitized))
            report_progress(number, len(under_asan), asan_outcomes[-1], "asan ")
        ok, output, _ = sanitized.build()
        if not ok:
            return f"the restored sources do not build in {sanitized.folder}:\n{output}"
    ok, output, _ = release.build()
    if not ok:
        return f"the restored sources do not build in {release.folder}:\n{output}"
    return outcomes, asan_outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--quick", action="store_true",
                        help="run the changes to lines changed since the list's last commit, "
                        "the listed ones and a sample of the rest")
    parser.add_argument("--sample", type=float, default=DEFAULT_SAMPLE)
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    mode.add_argument("--only", help="run only the changes whose key matches this regex")
    mode.add_argument("--listed", action="store_true",
                        help="run only the changes of the list, to check it against the tests")
    mode.add_argument("--list", action="store_true", help="print every change and stop")
    parser.add_argument("--build-dir", default=DEFAULT_BUILD_DIR)
    parser.add_argument("--list-file", type=Path, default=LIST_FILE)
    parser.add_argument("--write-survivors", type=Path)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    args.list_file = args.list_file.resolve()

    mutants, originals = all_mutants()
    if args.list:
        for m in mutants:
            print(("[windows] " if m.windows_only else "") + m.key)
        print(f"{len(mutants)} changes, {sum(m.windows_only for m in mutants)} "
              f"on lines compiled only for Windows", file=sys.stderr)
        return 0

    listed, problems = read_list(args.list_file)
    if problems:
        print("\n".join(problems))
        return 1
    chosen, how = select(mutants, listed, args)
    print(f"mutation: {len(mutants)} changes in {len(originals)} files of src/; "
          f"running {len(chosen)}: {how}", flush=True)
    if not chosen:
        print("mutation: no change to run; a run that tests nothing proves nothing")
        return 1

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, on_signal)
    src_before = git_src_state()
    began = time.monotonic()
    try:
        result = run_all(chosen, listed, originals, args)
    except Interrupted as stop:
        print(f"mutation: stopped by {stop}")
        return 1
    finally:
        # No signal may cut the restoring short.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, signal.SIG_IGN)
        for path, original in originals.items():
            write_source(path, original)
        if git_src_state() != src_before:
            print("mutation: src/ differs from what it was before the run")
            return 1
    if isinstance(result, str):
        print(f"mutation: {result}")
        return 1
    return judge(mutants, result, listed, args, time.monotonic() - began)


def judge(mutants, result, listed, args, seconds):
    """Prints what failed and the score; returns the exit status."""
    outcomes, asan_outcomes = result
    by_key = {o.mutant.key: o for o in outcomes}
    existing = {m.key: m for m in mutants}
    compiled = [o for o in outcomes if o.result != "uncompiled"]
    asan_group = {k for k, listing in listed.items() if listing.group == "asan"}
    # The asan group's verdicts come from the sanitizer build alone.
    caught = [o for o in compiled if o.result == "caught" and o.mutant.key not in asan_group]
    survivors = [o for o in compiled if o.result == "survived"]
    unlisted = [o for o in survivors if o.mutant.key not in listed]
    harmless = [o for o in survivors if o.mutant.key in listed and
                listed[o.mutant.key].group == "why"]
    sanitized = [o for o in asan_outcomes if o.result == "caught"]
    unsanitized = [o for o in asan_outcomes if o.result != "caught"]
    now_caught = [o for o in caught if o.mutant.key in listed]
    stale = [k for k in listed if k not in existing or existing[k].windows_only or
             (k in by_key and by_key[k].result == "uncompiled")]
    if args.write_survivors:
        args.write_survivors.write_text(
            "".join(o.mutant.key + "\n" for o in unlisted), encoding="utf-8")
    name = args.list_file.name
    problems = [
        (unlisted, f"survived and not listed in {name}; each needs a test that catches it "
         "(or, if it cannot change what the program does, an entry with its reason)",
         lambda o: f"{o.mutant.key}   (line {o.mutant.line})"),
        (now_caught, f"listed in {name}, caught now; remove from the list",
         lambda o: f"{o.mutant.key}   (caught by {o.by})"),
        (unsanitized, f"listed in {name} as caught under AddressSanitizer, not caught there",
         lambda o: f"{o.mutant.key}   ({o.result} in the asan build)"),
        (stale, f"listed in {name}, no change that builds any more; remove or update",
         lambda k: k),
    ]
    for items, title, show in problems:
        if items:
            print(f"\nmutation: changes {title}: {len(items)}")
            for item in items:
                print(f"  {show(item)}")
    windows = sum(m.windows_only for m in mutants)
    uncompiled = len(outcomes) - len(compiled)
    build_time = sum(o.build_seconds for o in outcomes + asan_outcomes)
    test_time = sum(o.test_seconds for o in outcomes + asan_outcomes)
    runs = len(outcomes) + len(asan_outcomes)
    print(f"\nmutation: {plural(runs, 'build')} of a change in {seconds / 60:.1f} min "
          f"({(build_time + test_time) / max(runs, 1):.1f} s each; {build_time / 60:.1f} min building, "
          f"{test_time / 60:.1f} min testing); {plural(uncompiled, 'change')} did not build; "
          f"{windows} on lines compiled only for Windows are not judged here")
    print(f"mutation: {len(caught) + len(sanitized)} of {len(compiled)} compiled changes caught"
          f" ({len(sanitized)} of them by the AddressSanitizer build), {len(harmless)} listed as "
          f"harmless, {plural(len(unlisted), 'unlisted survivor')}")
    failed = any(items for items, _, _ in problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
